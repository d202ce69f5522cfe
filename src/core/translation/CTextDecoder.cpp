#include "core/translation/CTextDecoder.h"

#include <QSysInfo>

#include <cerrno>
#include <iconv.h>

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

struct CharacterSet {
    int codePage;
    const char* iconvName;
};

const CharacterSet kSets[CTextDecoder::kCharacterSets] = {
    { 1252, "CP1252" },
    { 866, "CP866" },
    { 1251, "CP1251" },
    { 1250, "CP1250" },
    { 1253, "CP1253" },
    // 936 names the set in the list, but its texts are read as the full GB18030.
    { 54936, "GB18030" },
};

} // namespace

const QStringList& CTextDecoder::characterSetNames()
{
    static const QStringList names = {
        QStringLiteral("Default  (1252 - ISO Latin-1)"),
        QStringLiteral("Cyrillic (866 - Russian DOS)"),
        QStringLiteral("Cyrillic (1251 - Russian Windows)"),
        QStringLiteral("East European (1250)"),
        QStringLiteral("Greek (1253)"),
        QStringLiteral("Chinese (936 - GB2312 subset)"),
    };
    return names;
}

int CTextDecoder::codePage(int characterSet) { return isValidSet(characterSet) ? kSets[characterSet].codePage : 0; }

CTextDecoder::CTextDecoder(int characterSet)
    // UTF-16 in the machine's order is what QString holds, so no second conversion is needed.
    : m_cd(isValidSet(characterSet) ? iconv_open(
               QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE", kSets[characterSet].iconvName)
                                    : kNoConverter)
{
}

CTextDecoder::~CTextDecoder()
{
    if (isValid())
        iconv_close(static_cast<iconv_t>(m_cd));
}

bool CTextDecoder::isValid() const { return static_cast<iconv_t>(m_cd) != kNoConverter; }

bool CTextDecoder::decode(QByteArrayView bytes, QString& out)
{
    out.clear();
    if (!isValid())
        return false;
    auto cd = static_cast<iconv_t>(m_cd);
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Every one of these code pages makes at most two UTF-16 units of a byte.
    QString result(bytes.size() * 2 + 2, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char* dst = reinterpret_cast<char*>(result.data());
    const size_t capacity = size_t(result.size()) * sizeof(char16_t);
    size_t outLeft = capacity;
    if (iconv(cd, &in, &inLeft, &dst, &outLeft) == size_t(-1))
        return false; // EILSEQ, an incomplete sequence at the end (EINVAL), or no room
    if (iconv(cd, nullptr, nullptr, &dst, &outLeft) == size_t(-1))
        return false;
    result.truncate(qsizetype((capacity - outLeft) / sizeof(char16_t)));
    out = result;
    return true;
}
