#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// How the simulated controller reads a command line and words its answers. Written
// apart from the program's own command builder and answer parser, so that an exchange
// between the two checks one against the other.
namespace SimGrammar {

// A command as it arrives: the two-letter code and the words after it, cut at single
// blanks (a command that ends in a blank has an empty last word).
struct Command {
    QByteArray code;
    QList<QByteArray> args;
};
Command split(const QByteArray& text);

enum class Result { Ok, Invalid, OutOfRange };

// DV, DC, XR and XW: table, column, the table's offsets, then for a change the value.
struct NamedParam {
    QByteArray code;
    QString table;
    QString column;
    QList<int> offsets;
    QByteArray echo; // what the answer repeats: code, table, column and offsets
    QByteArray value; // the rest of the line, words joined by single blanks
};
// Offsets after the column for a table the controller serves by name; -1 for any other.
int offsetCount(const QString& table);
Result parseNamed(const QByteArray& text, NamedParam& out);

// PV and PC: a directory code, a program code, then for a change the value.
struct NumberedParam {
    enum Directory { Config, System, Arm, Meter, Product, Recipe };
    QByteArray code;
    Directory directory = Config;
    int number = 0; // meter, product or recipe number; 0 for the others
    int programCode = 0;
    QByteArray echo;
    QByteArray value;
};
Result parseNumbered(const QByteArray& text, NumberedParam& out);

// "NO" and the code in two digits.
QByteArray rejection(int code);
// The answer to an accepted parameter command: the echo, one blank, the value.
inline QByteArray answer(const QByteArray& echo, const QByteArray& value) { return echo + ' ' + value; }
// A whole number of at most maxDigits digits and nothing else, or -1.
int wholeNumber(const QByteArray& word, int maxDigits);

} // namespace SimGrammar
