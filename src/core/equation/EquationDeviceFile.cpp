/*
 * Turns a list of equation lines into the controller's binary equation file, and reads such a file
 * back into lines. compile drops comment lines and sizes the constants from each operand. It
 * refuses files over the size limits, then writes a header, one record per line, a zero record and
 * the Compiler's tail. Compiler gathers float constants, byte constants and reference records
 * while record() runs in ordinal order, so tail() must come after every record. read checks the
 * header, walks the constant sections and reference records, then decodes each record, undoing the
 * device's operator order and numbering temporaries last.
 */
#include "core/equation/EquationDeviceFile.h"

#include "core/equation/EquationReference.h"
#include "core/equation/EquationSyntax.h"
#include "core/model/CMetadata.h"

#include <QtEndian>

#include <array>
#include <cfloat>

using namespace EquationSyntax;

namespace EquationDeviceFile {

namespace {

    // Values stored in a record's per-slot source byte; read maps each back to an operand kind,
    // and any other value leaves the slot empty.
    enum Source : uint8_t {
        SrcNone = 0,
        SrcTempBool = 10,
        SrcTempFloat = 12,
        SrcFloat = 20,
        SrcByte = 25,
        SrcAlarm = 247,
        SrcAnaOut = 248,
        SrcDigOut = 249,
        SrcTimer = 250,
        SrcUserFloat = 251,
        SrcUserBool = 252,
        SrcReference = 253,
    };

    // Added to an operator's opcode when its word carries CEquation::kNotFlag; read subtracts it
    // again for its negated range of codes.
    constexpr int kNotOffset = 4;
    // Tags at the head of the float and byte constant sections of the tail; read treats any tag
    // other than kByteTag as 4-byte floats.
    constexpr uint16_t kFloatTag = 20;
    constexpr uint16_t kByteTag = 25;

    // Bytes a constant operand takes in the constants sections: 0, 1 or 4.
    int constantBytes(uint32_t kind, int number)
    {
        // Follows where operand() stores each kind: boolean named constants and integers go to the
        // byte section, other named constants and floats to the float section. Registers,
        // temporaries and references add nothing here.
        if (kind == KindNamed)
            return namedConstantIsBoolean(number) ? 1 : 4;
        if (kind == KindInteger)
            return 1;
        if (kind == KindFloat)
            return 4;
        return 0;
    }

    // Used both for a line's destination and for the high byte of a packed register operand; a
    // type in no known range gives SrcNone.
    uint8_t registerSource(int type)
    {
        if (type == TypeUserBool)
            return SrcUserBool;
        if (type == TypeUserFloat)
            return SrcUserFloat;
        if (type >= TypeDigOutFirst && type <= TypeDigOutLast)
            return SrcDigOut;
        if (type == TypeUserAlarm)
            return SrcAlarm;
        if (type >= TypeTimerFirst && type <= TypeTimerLast)
            return SrcTimer;
        if (type >= TypeAnaOutFirst && type <= TypeAnaOutLast)
            return SrcAnaOut;
        return SrcNone;
    }

    // Only these lines get an assignment operator and a destination operand in record();
    // temporaries are found through the lines that read them.
    bool hasDestination(int type)
    {
        return type != TypeTempBool && type != TypeTempFloat && type != TypeComment && type != TypeNotUsed;
    }

    // Written into a record as the source byte at 5 + slot and the 32-bit index at 10 + 4 * slot.
    struct Operand {
        uint8_t source = SrcNone;
        int32_t index = 0;
    };

    // put16 and put32 write into bytes that already exist, so the array must be sized first;
    // append16 grows it by two bytes before writing.
    void put16(QByteArray& out, int at, uint16_t v) { qToLittleEndian(v, out.data() + at); }
    void put32(QByteArray& out, int at, int32_t v) { qToLittleEndian(v, out.data() + at); }
    void append16(QByteArray& out, uint16_t v)
    {
        const int at = int(out.size());
        out.resize(at + 2);
        put16(out, at, v);
    }

    // Collects the constants and references of the whole file while lines are compiled.
    class Compiler {
    public:
        // Keeps a reference to the line list, which must outlive the Compiler; ordinals passed to
        // record() are 1-based indexes into it.
        explicit Compiler(const std::vector<const CEquation*>& lines)
            : m_lines(lines)
        {
        }

        QByteArray record(int ordinal)
        {
            // Works on a copy of the operator words, so the line itself is left unchanged.
            const CEquation& line = *m_lines.at(size_t(ordinal - 1));
            const int type = int(line.resultType);
            std::array<uint32_t, CEquation::kSlots> words = line.operatorWord;

            // p and o count operators and operands up to the last one in use, ignoring gaps before
            // it.
            int p = 0;
            for (int j = 0; j < kMaxOperators; ++j) {
                if ((words[size_t(j)] & 0xFF) != 0)
                    p = j + 1;
            }
            int o = 0;
            for (int i = 0; i < CEquation::kSlots; ++i) {
                if (line.operandKind[size_t(i)] != KindNone)
                    o = i + 1;
            }
            // Lines with a destination reserve one more operator for the assignment and one more
            // operand for the register it writes.
            if (type != TypeTempBool && type != TypeTempFloat && type != TypeNotUsed) {
                ++p;
                ++o;
            }
            // Taken before the placeholder below, so a placeholder IF never triggers the
            // reordering.
            const bool startsWithIf = (words[0] & 0xFF) == uint32_t(OpIf);
            // A bare single-operand line with no operator gets a placeholder: IF for a temporary
            // boolean, OpAnop otherwise. read clears a leading IF or OpAnop back to OpNull.
            if (o == 1 && p == 0)
                words[0] = type == TypeTempBool ? OpIf : OpAnop;

            // Every slot goes through operand() in slot order, so constants and references are
            // numbered in the order they appear across the whole file.
            std::array<Operand, CEquation::kSlots> operands;
            for (int i = 0; i < CEquation::kSlots; ++i)
                operands[size_t(i)] = operand(line, i, ordinal);

            std::array<int32_t, kMaxOperators> codes;
            codes.fill(opcode(OpIf));
            int place = kMaxOperators;
            // place ends at the first OpNull operator, or stays at kMaxOperators when every
            // position is taken. An out-of-range operator is written as OpNull but does not set
            // place.
            for (int j = 0; j < kMaxOperators; ++j) {
                const int op = int(words[size_t(j)] & 0xFF);
                codes[size_t(j)] = op < OperatorCount ? opcode(op) : opcode(OpNull);
                if (words[size_t(j)] & CEquation::kNotFlag)
                    codes[size_t(j)] += kNotOffset;
                if (op == OpNull && place == kMaxOperators)
                    place = j;
            }
            if (place < kMaxOperators) {
                // For a binary second operator, words [IF, op, Null, Null] with operands [v, a, b]
                // become codes [op, IF, Null, Null] with operands [a, b, v]. Here place is 2: the
                // operands and codes shift left, IF goes at place - 1, and v goes at place.
                if (startsWithIf) {
                    // The device takes the condition first and the value after "IF".
                    const Operand kept = operands[0];
                    const int second = int(words[1] & 0xFF);
                    if (!isUnary(second)) {
                        for (int i = 0; i + 1 < CEquation::kSlots; ++i)
                            operands[size_t(i)] = operands[size_t(i + 1)];
                    }
                    if (second != OpNull) {
                        for (int j = 0; j + 1 < kMaxOperators; ++j)
                            codes[size_t(j)] = codes[size_t(j + 1)];
                    }
                    operands[4] = Operand {};
                    codes[3] = opcode(OpNull);
                    if (place > 0)
                        codes[size_t(place - 1)] = opcode(OpIf);
                    operands[size_t(place)] = kept;
                    // With a unary second operator the operands were not shifted, so the value and
                    // the condition's operand trade places instead.
                    if (isUnary(second))
                        std::swap(operands[0], operands[1]);
                    // A line with IF alone keeps IF as its only code and moves place past it, so
                    // the assignment follows it.
                    if (second == OpNull) {
                        codes[size_t(place)] = opcode(OpIf);
                        ++place;
                    }
                }
                // Continuing the example with a destination, o is 4, so the codes become [op, IF,
                // Assign, Null] and operands[3] is the destination register. That gives the
                // condition, then IF, then the value, then the assignment.
                if (hasDestination(type) && place < kMaxOperators) {
                    codes[size_t(place)] = opcode(OpAssign);
                    if (o >= 1 && o <= CEquation::kSlots)
                        operands[size_t(o - 1)] = Operand { registerSource(type), int32_t(line.registerNumber) - 1 };
                    if (o < CEquation::kSlots)
                        operands[size_t(o)] = Operand {};
                    if (place + 1 < kMaxOperators)
                        codes[size_t(place + 1)] = opcode(OpNull);
                }
            }

            // Record layout: the ordinal twice, an enabled byte, the source bytes, the operand
            // indexes from byte 10, then the opcodes from byte 30.
            QByteArray out(kRecordSize, '\0');
            put16(out, 0, uint16_t(ordinal));
            put16(out, 2, uint16_t(ordinal));
            out[4] = char(line.isEnabled() ? 1 : 0);
            for (int i = 0; i < CEquation::kSlots; ++i) {
                out[5 + i] = char(operands[size_t(i)].source);
                put32(out, 10 + 4 * i, operands[size_t(i)].index);
            }
            for (int j = 0; j < kMaxOperators; ++j)
                put32(out, 30 + 4 * j, codes[size_t(j)]);
            return out;
        }

        QByteArray tail(bool filler) const
        {
            // The float section appears only when there are floats. The byte section appears when
            // there are bytes or when compile asks for a filler byte to make the constant byte
            // count even.
            QByteArray out;
            if (!m_floats.isEmpty()) {
                append16(out, kFloatTag);
                append16(out, uint16_t(m_floats.size()));
                for (float f : m_floats) {
                    char bytes[4];
                    qToLittleEndian(f, bytes);
                    out.append(bytes, 4);
                }
            }
            if (!m_bytes.isEmpty() || filler) {
                append16(out, kByteTag);
                append16(out, uint16_t(m_bytes.size() + (filler ? 1 : 0)));
                out += m_bytes;
                if (filler)
                    out += '\0';
            }
            // A zero tag and a zero count end the section list; read stops there and takes the
            // rest as reference records.
            out += QByteArray(4, '\0');
            for (const EquationReference::Record& r : m_records) {
                QByteArray rec(kReferenceSize, '\0');
                // Names are cut to 49 bytes, so each 50-byte field keeps a terminating zero that
                // fixedText stops at.
                const QByteArray table = r.table.toLatin1().left(49);
                const QByteArray column = r.column.toLatin1().left(49);
                std::copy(table.begin(), table.end(), rec.begin());
                std::copy(column.begin(), column.end(), rec.begin() + 50);
                rec[100] = char(r.first);
                rec[101] = char(r.second);
                rec[102] = char(r.sub);
                out += rec;
            }
            return out;
        }

    private:
        // Constants are appended to their section and referred to by their position in it, so a
        // constant used twice is stored twice.
        Operand operand(const CEquation& line, int slot, int ordinal)
        {
            const uint32_t kind = line.operandKind[size_t(slot)];
            const double value = line.operandValue[size_t(slot)];
            const int number = line.operandNumber(slot);
            switch (kind) {
            case KindNamed:
                if (namedConstantIsBoolean(number)) {
                    m_bytes += char(int(namedConstantValue(number)));
                    return { SrcByte, int32_t(m_bytes.size() - 1) };
                }
                m_floats << float(namedConstantValue(number));
                return { SrcFloat, int32_t(m_floats.size() - 1) };
            case KindInteger:
                // Only the low byte of an integer is kept, so 300 is stored as 44.
                m_bytes += char(uint8_t(number));
                return { SrcByte, int32_t(m_bytes.size() - 1) };
            case KindFloat:
                // Floats are clamped to the float range before narrowing, and references to the
                // 32-bit range.
                m_floats << float(qBound(double(-FLT_MAX), value, double(FLT_MAX)));
                return { SrcFloat, int32_t(m_floats.size() - 1) };
            case KindReference:
                m_records << EquationReference::recordOf(uint32_t(qBound(0.0, value, 4294967295.0)));
                return { SrcReference, int32_t(m_records.size() - 1) };
            case KindRegister: {
                // A register operand packs its type times 256 plus its number. For example, 773
                // gives type 3 and number 5, stored as index 4.
                const int word = int(qBound(0.0, value, 65535.0));
                return { registerSource(word / 256), int32_t(word % 256) - 1 };
            }
            case KindTempBool:
                // A temporary is stored as the 0-based index of the line that sets it; read turns
                // that back into a numbered temporary.
                return { SrcTempBool, assigningLine(TypeTempBool, number, ordinal) - 1 };
            case KindTempFloat:
                return { SrcTempFloat, assigningLine(TypeTempFloat, number, ordinal) - 1 };
            default:
                return {};
            }
        }

        // The ordinal of the line that sets a temporary: the nearest one before, else the first after.
        int assigningLine(int type, int reg, int ordinal) const
        {
            // The second search starts at the line itself. If no line sets the temporary, the
            // first line is used.
            for (int i = ordinal - 1; i >= 1; --i) {
                const CEquation& l = *m_lines.at(size_t(i - 1));
                if (int(l.resultType) == type && l.registerNumber == reg)
                    return i;
            }
            for (int i = ordinal; i <= int(m_lines.size()); ++i) {
                const CEquation& l = *m_lines.at(size_t(i - 1));
                if (int(l.resultType) == type && l.registerNumber == reg)
                    return i;
            }
            return 1;
        }

        const std::vector<const CEquation*>& m_lines;
        QList<float> m_floats;
        QByteArray m_bytes;
        QList<EquationReference::Record> m_records;
    };

    // No bounds checks are done here; read checks each offset against the size before calling.
    uint16_t get16(const QByteArray& in, qsizetype at) { return qFromLittleEndian<uint16_t>(in.constData() + at); }
    int32_t get32(const QByteArray& in, qsizetype at) { return qFromLittleEndian<int32_t>(in.constData() + at); }

    // Reads at most width bytes and stops at the first zero; a field without a zero is taken
    // whole.
    QString fixedText(const QByteArray& in, qsizetype at, int width)
    {
        const QByteArray field = in.mid(at, width);
        const qsizetype end = field.indexOf('\0');
        return QString::fromLatin1(end < 0 ? field : field.left(end));
    }

    QString damaged(const QString& why) { return QStringLiteral("The equation file is damaged: %1.").arg(why); }

} // namespace

// An empty list is reported before a list made only of comments.
Compiled compile(const Lines& lines, bool disableAtDownload)
{
    Compiled result;
    std::vector<const CEquation*> active;
    for (const auto& line : lines) {
        if (!line->isComment())
            active.push_back(line.get());
    }
    if (lines.empty()) {
        result.error = QStringLiteral("No Entries Defined. Nothing to upload.");
        return result;
    }
    if (active.empty()) {
        result.error = QStringLiteral("All lines contain comments. Nothing to upload.");
        return result;
    }

    // Example: one line with an integer and a float needs 5 bytes, which is both wide and
    // unaligned. k is padded to 6, giving 6 + 4 + 4 + 4 = 18. That matches the tail: an 8-byte
    // float section, a 6-byte byte section and the 4-byte end marker.
    int k = 0;
    bool wide = false;
    bool unaligned = false;
    for (const CEquation* line : active) {
        int own = 0;
        for (int i = 0; i < CEquation::kSlots; ++i)
            own += constantBytes(line->operandKind[size_t(i)], line->operandNumber(i));
        k += own;
        wide = wide || own > 3;
        unaligned = unaligned || own % 4 != 0;
    }
    const bool filler = k % 2 != 0;
    if (filler)
        ++k;
    result.constantsSize = k + (wide ? 4 : 0) + (unaligned ? 4 : 0) + 4;
    // The extra record is the zero record written after the lines; reference records are not
    // counted in either size.
    result.totalSize = kHeaderSize + kRecordSize * (int(active.size()) + 1) + result.constantsSize;
    if (result.constantsSize > kMaxConstantsSize) {
        result.error = QStringLiteral(
            "Too many constants exist - reduce size/simplify\nMax size: %1 bytes\nCurrent size: %2 bytes")
                           .arg(kMaxConstantsSize)
                           .arg(result.constantsSize);
        return result;
    }
    if (result.totalSize > kMaxTotalSize) {
        result.error = QStringLiteral(
            "Too many equations exist - reduce size/simplify\nMax size: %1 bytes\nCurrent size: %2 bytes")
                           .arg(kMaxTotalSize)
                           .arg(result.totalSize);
        return result;
    }

    QByteArray out(kHeaderSize, '\0');
    const QByteArray magic("EQUATIONS");
    std::copy(magic.begin(), magic.end(), out.begin());
    // Byte 20 is 0 when the file is to be disabled at download; read inverts it the same way.
    out[20] = char(disableAtDownload ? 0 : 1);
    out[21] = 5;
    // The total size and line count are stored in 16 bits. The limits checked above keep the total
    // within that range.
    put16(out, 22, uint16_t(result.totalSize));
    put16(out, 24, uint16_t(active.size()));
    put16(out, 26, 0xF401);
    put16(out, 28, 0);

    Compiler compiler(active);
    // Records must be built in ordinal order and before tail(), which writes the constants they
    // collected.
    for (int ordinal = 1; ordinal <= int(active.size()); ++ordinal)
        out += compiler.record(ordinal);
    out += QByteArray(kRecordSize, '\0');
    out += compiler.tail(filler);
    result.bytes = out;
    return result;
}

// Any error returns at once with ok false and no lines; notes do not stop the read.
Read read(const QByteArray& bytes)
{
    Read r;
    const qsizetype size = bytes.size();
    if (size > kReadBufferSize) {
        r.error = QStringLiteral("The equation file holds %1 bytes, more than the %2 it may have.")
                      .arg(size)
                      .arg(kReadBufferSize);
        return r;
    }
    if (size < kHeaderSize || !bytes.startsWith("EQUATIONS")) {
        r.error = damaged(QStringLiteral("it has no equation header"));
        return r;
    }
    r.disableAtDownload = bytes.at(20) == 0;
    const int count = get16(bytes, 24);
    // Skips the header, the count records and the zero record that follows them.
    qsizetype pos = kHeaderSize + qsizetype(kRecordSize) * (count + 1);
    if (pos > size) {
        r.error = damaged(QStringLiteral("it ends before its %1 lines").arg(count));
        return r;
    }

    QList<float> floats;
    QByteArray consts;
    // Sections of the same kind may repeat; each adds to the end of its list, matching the indexes
    // the records hold.
    for (;;) {
        if (pos + 4 > size) {
            r.error = damaged(QStringLiteral("its constants are cut off"));
            return r;
        }
        const uint16_t tag = get16(bytes, pos);
        const uint16_t n = get16(bytes, pos + 2);
        pos += 4;
        if (tag == 0 && n == 0)
            break;
        const qsizetype width = tag == kByteTag ? 1 : 4;
        if (pos + width * n > size) {
            r.error = damaged(QStringLiteral("its constants are cut off"));
            return r;
        }
        for (int i = 0; i < n; ++i) {
            if (tag == kByteTag)
                consts += bytes.at(pos + i);
            else
                floats << qFromLittleEndian<float>(bytes.constData() + pos + 4 * i);
        }
        pos += width * n;
    }
    QList<uint32_t> refs;
    // Whatever follows the end marker is read as whole reference records; a short remainder is
    // ignored.
    for (; pos + kReferenceSize <= size; pos += kReferenceSize) {
        EquationReference::Record rec;
        rec.table = fixedText(bytes, pos, 50);
        rec.column = fixedText(bytes, pos + 50, 50);
        rec.first = uint8_t(bytes.at(pos + 100));
        rec.second = uint8_t(bytes.at(pos + 101));
        rec.sub = uint8_t(bytes.at(pos + 102));
        refs << EquationReference::referenceOf(rec);
    }

    // A temporary operand resolved after all lines exist: the reading line, its slot, and the
    // 0-based line it names.
    struct Pending {
        size_t line;
        int slot;
        int target;
    };
    QList<Pending> temps;
    Lines lines;
    for (int ordinal = 1; ordinal <= count; ++ordinal) {
        const qsizetype at = kHeaderSize + qsizetype(kRecordSize) * (ordinal - 1);
        auto line = std::make_unique<CEquation>();
        line->disabled = bytes.at(at + 4) == 0 ? 1 : 0;
        for (int i = 0; i < CEquation::kSlots; ++i) {
            const uint8_t source = uint8_t(bytes.at(at + 5 + i));
            const int32_t index = get32(bytes, at + 10 + 4 * i);
            uint32_t kind = KindNone;
            double value = 0;
            auto registerOf = [&](int type) {
                kind = KindRegister;
                value = double(type * 256 + ((index + 1) & 0xFF));
            };
            // Keeps index + 1 within the low byte of a packed register value.
            const bool inByte = index >= 0 && index < 0xFF;
            switch (source) {
            case SrcTempBool:
            case SrcTempFloat:
                // The named line may come before or after the reader, but it must exist in the
                // file.
                if (index < 0 || index >= count) {
                    r.error = damaged(QStringLiteral("line %1 reads a line it does not have").arg(ordinal));
                    return r;
                }
                kind = source == SrcTempBool ? KindTempBool : KindTempFloat;
                temps << Pending { size_t(ordinal - 1), i, index };
                break;
            case SrcFloat:
            case SrcByte: {
                const qsizetype have = source == SrcFloat ? floats.size() : consts.size();
                if (index < 0 || index >= have) {
                    r.error = damaged(QStringLiteral("line %1 reads a constant it does not have").arg(ordinal));
                    return r;
                }
                kind = source == SrcFloat ? KindFloat : KindInteger;
                value = source == SrcFloat ? double(floats.at(index)) : double(uint8_t(consts.at(index)));
                break;
            }
            case SrcUserBool:
            case SrcUserFloat:
            case SrcTimer:
            case SrcAlarm:
            case SrcDigOut:
            case SrcAnaOut: {
                // For digital and analog outputs, the index selects the type within its range as
                // well as giving the register number; timers all use TypeTimerFirst.
                const int type = source == SrcUserBool ? TypeUserBool
                    : source == SrcUserFloat           ? TypeUserFloat
                    : source == SrcTimer               ? TypeTimerFirst
                    : source == SrcAlarm               ? TypeUserAlarm
                    : source == SrcDigOut              ? TypeDigOutFirst + index
                                                       : TypeAnaOutFirst + index;
                const bool typeFits = source == SrcDigOut ? index <= TypeDigOutLast - TypeDigOutFirst
                    : source == SrcAnaOut                 ? index <= TypeAnaOutLast - TypeAnaOutFirst
                                                          : true;
                if (!inByte || !typeFits) {
                    r.error = damaged(QStringLiteral("line %1 names a register out of range").arg(ordinal));
                    return r;
                }
                registerOf(type);
                break;
            }
            case SrcReference:
                kind = KindReference;
                // A reference that is out of range, zero or unknown to the metadata stays a
                // reference with value 0 and adds a note.
                if (index >= 0 && index < refs.size() && refs.at(index) != 0
                    && CMetadata::instance().defaultParam(refs.at(index))) {
                    value = refs.at(index);
                } else {
                    r.notes << QStringLiteral("Register referenced by equation line not found");
                }
                break;
            default:
                break;
            }
            line->operandKind[size_t(i)] = kind;
            line->operandValue[size_t(i)] = value;
        }

        for (int j = 0; j < kMaxOperators; ++j) {
            int code = get32(bytes, at + 30 + 4 * j);
            bool negated = false;
            // Negated opcodes are brought back to their plain code and the flag is set on the
            // word; anything operatorOfOpcode does not know is refused.
            if (code >= 281 && code <= 284) {
                code -= kNotOffset;
                negated = true;
            }
            const int op = operatorOfOpcode(code);
            if (op < 0) {
                r.error = damaged(QStringLiteral("line %1 has the unknown operation %2").arg(ordinal).arg(code));
                return r;
            }
            line->operatorWord[size_t(j)] = uint32_t(op) | (negated ? CEquation::kNotFlag : 0);
        }
        auto& words = line->operatorWord;
        // Clears the placeholder that compile gives bare single-operand lines.
        if (line->operatorIndex(0) == OpIf || line->operatorIndex(0) == OpAnop)
            words[0] = OpNull;

        auto lastOperand = [&line] {
            for (int i = CEquation::kSlots - 1; i >= 0; --i) {
                if (line->operandKind[size_t(i)] != KindNone)
                    return i;
            }
            return -1;
        };
        line->resultType = TypeNotUsed;
        // Only the first assignment is undone. Its operator is removed and later words move up,
        // but the last operand becomes the destination only when it is a register.
        for (int j = 0; j < CEquation::kSlots; ++j) {
            if (line->operatorIndex(j) != OpAssign)
                continue;
            const int m = lastOperand();
            if (m >= 0 && line->operandKind[size_t(m)] == KindRegister) {
                const int word = int(line->operandValue[size_t(m)]);
                line->resultType = uint32_t(word / 256);
                line->registerNumber = uint16_t(word % 256);
                line->operandKind[size_t(m)] = KindNone;
                line->operandValue[size_t(m)] = 0;
            }
            for (int k = j; k + 1 < CEquation::kSlots; ++k)
                words[size_t(k)] = words[size_t(k + 1)];
            words[CEquation::kSlots - 1] = OpNull;
            break;
        }
        // Reverses the IF reordering from record(): IF moves back to the front and the last
        // operand, the value, moves to slot 0. Pending temporaries on this line follow their
        // operands to the new slots.
        for (int j = 1; j < kMaxOperators; ++j) {
            if (line->operatorIndex(j) != OpIf)
                continue;
            // "IF" comes back to the front, and the value it assigns with it.
            for (int k = j; k > 0; --k)
                words[size_t(k)] = words[size_t(k - 1)];
            words[0] = OpIf;
            const int m = lastOperand();
            if (m > 0) {
                const uint32_t kind = line->operandKind[size_t(m)];
                const double value = line->operandValue[size_t(m)];
                for (int i = m; i > 0; --i) {
                    line->operandKind[size_t(i)] = line->operandKind[size_t(i - 1)];
                    line->operandValue[size_t(i)] = line->operandValue[size_t(i - 1)];
                }
                line->operandKind[0] = kind;
                line->operandValue[0] = value;
                for (auto& t : temps) {
                    if (t.line == size_t(ordinal - 1) && t.slot <= m)
                        t.slot = t.slot == m ? 0 : t.slot + 1;
                }
            }
            break;
        }
        lines.push_back(std::move(line));
    }

    // A line that sets a temporary has no result type in the file. It takes the kind its first
    // reader expects and the next number for that kind, counted separately for booleans and
    // floats. A temporary line that nothing reads stays TypeNotUsed.
    int numbers[2] = { 0, 0 };
    for (const Pending& t : temps) {
        CEquation& target = *lines.at(size_t(t.target));
        CEquation& user = *lines.at(t.line);
        const bool isBool = user.operandKind[size_t(t.slot)] == KindTempBool;
        if (target.resultType == TypeNotUsed) {
            target.resultType = isBool ? TypeTempBool : TypeTempFloat;
            target.registerNumber = uint16_t(++numbers[isBool ? 0 : 1]);
        }
        user.operandValue[size_t(t.slot)] = target.registerNumber;
    }

    for (auto& line : lines) {
        const int type = int(line->resultType);
        const QString expr = expressionText(*line);
        // Result types numbered up to TypeUserFloat show their register number after the type
        // name; the others show the name alone.
        line->displayText = type <= TypeUserFloat
            ? QStringLiteral("%1%2 = %3").arg(typeName(type)).arg(line->registerNumber).arg(expr)
            : QStringLiteral("%1 = %2").arg(typeName(type), expr);
    }
    r.lines = std::move(lines);
    r.ok = true;
    return r;
}

} // namespace EquationDeviceFile
