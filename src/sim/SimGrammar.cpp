/*
 * Parses the simulated controller's command lines: split cuts off the two-letter code, parseNamed
 * and parseNumbered read parameter commands into structures whose echo and value build the answer,
 * and rejection words refusals. Numbers go through wholeNumber, which takes plain digits only, so
 * signs, blanks and overlong numbers fail; offsetCount tells parseNamed how many offsets a table
 * takes.
 */
#include "sim/SimGrammar.h"

#include <QHash>

namespace SimGrammar {

namespace {

    // An offset is one or two digits and nothing else, from 1 to max.
    bool offsetValue(const QByteArray& word, int max, int& out)
    {
        // Two digits at most, so "7" and "07" both give 7, while "100", "-1" or "" fail.
        const int n = wholeNumber(word, 2);
        if (n < 1 || n > max)
            return false;
        out = n;
        return true;
    }

} // namespace

Command split(const QByteArray& text)
{
    Command c;
    // "DC1" gives code "DC" and args ["1"]; "XR a b" gives ["a", "b"]; nothing after the code
    // gives no args.
    c.code = text.left(2);
    // The words start after the code and its blank; "DC1" keeps its digit as a word.
    const QByteArray rest = text.mid(2);
    if (rest.startsWith(' '))
        c.args = rest.mid(1).split(' ');
    else if (!rest.isEmpty())
        c.args = rest.split(' ');
    return c;
}

int wholeNumber(const QByteArray& word, int maxDigits)
{
    if (word.isEmpty() || word.size() > maxDigits)
        return -1;
    int n = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

int offsetCount(const QString& table)
{
    // Built once on the first call: 0 offsets for whole-system tables, 1 for tables indexed by one
    // number, 2 for recipe_inj_config.
    static const QHash<QString, int> counts = [] {
        QHash<QString, int> h;
        for (const char* t : { "load_arm_layout", "system_config", "feature_config", "prompt_config", "alarm_config",
                 "comm_config", "inj_sys_config", "security_config", "arm_config", "general_purpose", "split_arch" })
            h.insert(QLatin1String(t), 0);
        for (const char* t : { "pulse_in_config", "pulse_out_config", "dig_in_config", "dig_out_config",
                 "analog_io_config", "user_alarm_config", "serial_port_config", "injector_config", "inj_fc_config",
                 "bay_config", "recipe_config", "meter_config", "product_config" })
            h.insert(QLatin1String(t), 1);
        h.insert(QStringLiteral("recipe_inj_config"), 2);
        return h;
    }();
    return counts.value(table, -1);
}

Result parseNamed(const QByteArray& text, NamedParam& out)
{
    // Single-blank splitting means a double blank yields an empty word, which then fails as an
    // offset.
    const QList<QByteArray> words = text.split(' ');
    if (words.size() < 3)
        return Result::Invalid;
    out.code = words.at(0);
    out.table = QString::fromLatin1(words.at(1));
    out.column = QString::fromLatin1(words.at(2));
    const int count = offsetCount(out.table);
    // tokens is the index of the last offset word: meter_config has one offset, so words 0 to 3
    // are code, table, column, offset and the value starts at word 4; a read may carry no value at
    // all.
    const int tokens = count + 2;
    if (count < 0 || words.size() < tokens + 1)
        return Result::Invalid;
    // Six meters and products an arm, 24 injectors a recipe.
    const bool perArm = out.table == QLatin1String("meter_config") || out.table == QLatin1String("product_config");
    out.offsets.clear();
    for (int i = 3; i <= tokens; ++i) {
        // "XR recipe_inj_config col 12 25" fails with OutOfRange, since the second
        // recipe_inj_config offset goes only to 24.
        const int max = perArm ? 6 : (count == 2 && i == 4) ? 24 : 99;
        int n = 0;
        if (!offsetValue(words.at(i), max, n))
            return Result::OutOfRange;
        out.offsets << n;
    }
    // The echo keeps the words as sent, so an offset "03" is echoed as "03", not "3".
    out.echo = words.mid(0, tokens + 1).join(' ');
    out.value = words.mid(tokens + 1).join(' ');
    return Result::Ok;
}

Result parseNumbered(const QByteArray& text, NumberedParam& out)
{
    const QList<QByteArray> words = text.split(' ');
    if (words.size() < 3)
        return Result::Invalid;
    out.code = words.at(0);
    const QByteArray& dir = words.at(1);
    out.number = 0;
    // M1 to M6 and P1 to P6 name meters and products, 1 to 99 a recipe; "M7" fails both tests and
    // is Invalid.
    if (dir == "CF")
        out.directory = NumberedParam::Config;
    else if (dir == "SY")
        out.directory = NumberedParam::System;
    else if (dir == "AR")
        out.directory = NumberedParam::Arm;
    else if (dir.size() == 2 && (dir.at(0) == 'M' || dir.at(0) == 'P') && offsetValue(dir.mid(1), 6, out.number))
        out.directory = dir.at(0) == 'M' ? NumberedParam::Meter : NumberedParam::Product;
    else if (offsetValue(dir, 99, out.number))
        out.directory = NumberedParam::Recipe;
    else
        return Result::Invalid;
    // Program codes are sent in three digits; a longer number is no code at all.
    out.programCode = wholeNumber(words.at(2), 3);
    // "123" is taken, "0123" is not.
    if (out.programCode < 0)
        return Result::Invalid;
    out.echo = words.mid(0, 3).join(' ');
    out.value = words.mid(3).join(' ');
    return Result::Ok;
}

// rejection(5) gives "NO05"; a three-digit code stays three digits, since rightJustified does not
// truncate here.
QByteArray rejection(int code) { return "NO" + QByteArray::number(code).rightJustified(2, '0'); }

} // namespace SimGrammar
