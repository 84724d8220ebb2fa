#ifndef TERMINAL_H
#define TERMINAL_H

#include <QByteArray>
#include <QString>
#include <QStringList>

class QLocale;
class QObject;
class QValidator;

// Pure helpers of the serial terminal and the poll tick. Bytes become text
// with the locale's 8-bit conversion, and such text ends at its first NUL.

// The text of an 8-bit string, decoded up to its first NUL byte.
QString cStringText(const QByteArray &bytes);

// Each byte as two upper-case hexadecimal digits and one blank: "41 42 ".
QString bytesToHexText(const QByteArray &bytes);

// The bytes of a hex text such as "41 42 4": blanks (U+0020 only) are removed,
// the rest is read two characters at a time, a single character left at the
// end is ignored. False at the first pair that is not a hexadecimal number.
bool hexTextToBytes(const QString &text, QByteArray *bytes);

// Takes the pairs of hex digits off the front of hexText while more than one
// character is left and gives their bytes followed by their sum modulo 256.
// A pair that is not a number is dropped and counted in badPairs; a single
// character left over stays in hexText.
QByteArray takeHexFrame(QByteArray &hexText, int *badPairs);

// What the display shows of received bytes. A character whose bytes have not
// all arrived stays pending, so that it is shown whole once they have; a byte
// that cannot start a character is shown at once, as the decoder gives it.
struct ReceivedText
{
    QString text;
    QByteArray pending;
};

// Decodes bytes that follow the pending ones. asHex shows every byte as hex
// (and drops a pending partial character); dropLineFeed leaves out whatever
// becomes due with an LF byte, as the configuration view does.
ReceivedText decodeReceived(const QByteArray &pending, const QByteArray &bytes, bool asHex,
                            bool dropLineFeed);

// The items of the Port list: the enumerated names, or COM1 to COM20 when the
// enumerator found none.
QStringList portListItems(const QStringList &enumerated);

// The bytes of a configuration transmit: the wake-up "+++" and its CR (four
// bytes starting "+++") goes out as "+++" alone, anything else whole; the
// device only takes "+++" as the escape without a line end.
QByteArray configurationWriteBytes(const QByteArray &txBuffer);

// The LoopSend interval field takes whole numbers of ticks in this range.
constexpr int kLoopSendMinTicks = 10;
constexpr int kLoopSendMaxTicks = 9999999;

// Digits as typed, without group separators, whatever the system's locale.
QLocale loopSendLocale();

// The interval field's validator: plain digits in the field's range, with no
// group separator in any system locale ("1,000" would read as 0). It lives in
// loopsendvalidator.cpp, so that the rest of this file needs QtCore alone.
QValidator *newLoopSendValidator(QObject *parent);

// The LoopSend interval for the field's text, read as its validator reads it.
// A text that is no number (an empty field) gives the bottom of the range, a
// number outside it the nearest end: LoopSend never runs faster than the
// field allows.
int loopSendIntervalTicks(const QString &text);

#endif // TERMINAL_H
