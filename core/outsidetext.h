#pragma once
// Text that comes from outside the program (a mail server's replies, what a
// mail program writes): read with a bound on what is kept, so that a peer
// that sends without end neither grows the program nor slows it down, and
// named in reports and messages only by its start.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <deque>

namespace vrn_main {

// The bytes kept of one line, or of one whole answer, of outside text; the
// rest is read and dropped.
constexpr qsizetype OutsideTextBytes = 4096;

// Splits arriving bytes into lines (ended by LF, a CR before it dropped).
// Each line keeps at most `keep` bytes and says whether more was dropped; a
// line end is looked for only in the bytes that have just arrived.
class OutsideLines {
public:
    struct Line {
        QByteArray text;
        bool cut = false;
    };

    explicit OutsideLines(qsizetype keep = OutsideTextBytes) : keep_(keep) {}
    void Append(QByteArrayView bytes);
    // Takes the next whole line; False when none has ended yet.
    bool Next(Line& line);
    // Whether a whole line waits to be taken.
    bool HasLine() const { return !lines_.empty(); }
    void Clear();

private:
    void keep(QByteArrayView bytes);

    qsizetype keep_;
    QByteArray partial_;
    bool partialCut_ = false;
    std::deque<Line> lines_;
};

// What outside text says, as a report or a message names it: its first two
// lines that hold text, control characters blanked, at most a few hundred
// characters; it ends in "..." when something was left out, also when `more`
// says the text went on beyond what was kept of it.
QString NamedOutsideText(QByteArrayView text, bool more = false);

} // namespace vrn_main
