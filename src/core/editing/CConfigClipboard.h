#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

class CBrivaneDoc;
struct CTreeNode;

// One copied parameter value as the "BrivaneConfigData" clipboard format holds it:
// 256 bytes, little-endian.
struct CParamCopyRecord {
    static constexpr int kSize = 256;
    static constexpr int kMaxValueChars = 120;

    uint16_t table = 0;
    uint16_t row = 0;
    uint32_t paramId = 0;
    uint32_t subdirIndex = 0;
    int16_t securityLevel = 0;
    QString value;

    bool operator==(const CParamCopyRecord&) const = default;
};

// Copy and paste of a tree item's parameter values between directories and
// subdirectories, within one configuration or between two.
class CConfigClipboard {
public:
    static QString mimeType();

    static QByteArray encode(const QList<CParamCopyRecord>& records);
    // Stops at the first incomplete record.
    static QList<CParamCopyRecord> decode(const QByteArray& bytes);

    // What the last copy was taken from. Only numbers are kept, never a pointer into
    // a model, so that closing the source configuration leaves nothing dangling.
    struct Source {
        bool valid = false;
        bool subdirectory = false;
        int table = 0;
        int subdirIndex = 0;
        QString tableName; // tells the two grouping directories (number 999) apart
    };

    static bool canCopy(const CTreeNode* node);
    static QList<CParamCopyRecord> copy(const CBrivaneDoc& doc, const CTreeNode& node);
    static Source sourceOf(const CTreeNode& node);

    static bool canPaste(const CTreeNode* node, const Source& source);

    enum class PasteResult { Pasted, Nothing, Invalid };
    // Writes the records into the configuration under the selected item. An invalid
    // destination is reported to the user and changes nothing.
    static PasteResult paste(CBrivaneDoc& doc, const CTreeNode& node, const QList<CParamCopyRecord>& records);

    static QString invalidDestinationText();
};
