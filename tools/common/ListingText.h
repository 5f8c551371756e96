#pragma once
// Numbers read from a decoder's listing by field label: a listing line reads
// "<offset> <bits> <label>...... <n>...", the label after a blank, then dots or blanks,
// then the value in decimal.

#include <QString>
#include <QStringList>

// The number of the first line that carries the label; -1 when no line does.
long listingNumber(const QString& listing, const QString& label);

// The numbers of every line that carries the label, in listing order, in decimal and
// joined with "," (as tshark's -E occurrence=a joins them); empty when no line does.
QString listingNumbers(const QString& listing, const QString& label);

// The value word of every line that carries the label (the first run of letters and
// digits after the dots, such as digits or hex octets), joined with ","; empty when no
// line does.
QString listingWords(const QString& listing, const QString& label);
// The same over several labels: the words of the lines that carry any of them, in
// listing order.
QString listingWords(const QString& listing, const QStringList& labels);
