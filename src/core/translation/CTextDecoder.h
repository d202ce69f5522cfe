#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// Turns 8-bit text of the previous generation's files into Unicode. The file's
// character set index decides the code page for every set: the program does not
// rely on a system code page, which most of its platforms do not have.
class CTextDecoder {
public:
    static constexpr int kCharacterSets = 6;

    // The options dialog's texts of the six sets, in index order.
    static const QStringList& characterSetNames();
    // The Windows code page number of a set (1252, 866, 1251, 1250, 1253, 54936); 0 outside 0 to 5.
    static int codePage(int characterSet);
    static bool isValidSet(int characterSet) { return characterSet >= 0 && characterSet < kCharacterSets; }

    explicit CTextDecoder(int characterSet);
    ~CTextDecoder();
    CTextDecoder(const CTextDecoder&) = delete;
    CTextDecoder& operator=(const CTextDecoder&) = delete;

    // False when the converter could not be made (an unknown set or no iconv support).
    bool isValid() const;
    // False when the bytes hold a sequence that is not valid in the code page,
    // or end in the middle of one; out is then left empty.
    bool decode(QByteArrayView bytes, QString& out);

private:
    void* m_cd;
};
