/*
 * Reads a text file into process rows, one insert per line. ImportProcesses drives the rest: it
 * reads a bounded number of bytes, readLines decodes and cuts them, SplitImportLine cuts a line
 * into fields, and ImportedProcess turns the fields into a record. A wrong field count or a
 * revision out of range ends the run, while an unreadable date or number falls back to a default.
 * Rows inserted before such a stop stay, since nothing here undoes them.
 */
#include "quality/import.h"

#include "core/helpers.h"
#include "platform/prompter.h"

#include <QFile>
#include <QLocale>
#include <QStringDecoder>
#include <cmath>

namespace vrn_quality {

namespace {
const int FieldCount = 9;

std::optional<double> number(const QString& text)
{
    double v = 0;
    return vrn_main::ReadNumber(text, v) ? std::optional<double>(v) : std::nullopt;
}

// The default locale is tried before the fixed patterns, so where both could read a text but
// disagree on day and month, the locale decides.
std::optional<QDateTime> date(const QString& text)
{
    const QString t = text.trimmed();
    const QLocale locale;
    for (const QLocale::FormatType f : {QLocale::ShortFormat, QLocale::LongFormat}) {
        QDateTime dt = locale.toDateTime(t, f);
        if (dt.isValid())
            return dba::MakeDateTime(dt.date(), dt.time());
        const QDate d = locale.toDate(t, f);
        if (d.isValid())
            return dba::MakeDateTime(d);
    }
    for (const QString& pattern : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd"),
                                   QStringLiteral("dd/MM/yyyy"), QStringLiteral("dd/MM/yy")}) {
        const QDateTime dt = QDateTime::fromString(t, pattern);
        if (dt.isValid())
            return dba::MakeDateTime(dt.date(), dt.time());
    }
    return std::nullopt;
}

// Text in the system's 8-bit code page, or UTF-8 when it reads as such.
QStringList readLines(const QByteArray& bytes)
{
    // The conversion runs when the result is assigned to the string, so hasError means something
    // only after that. One bad sequence makes the whole file read as Latin-1, where each byte is
    // one character.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError())
        text = QString::fromLatin1(bytes);
    // "a\r\n" splits into "a\r" and "", which ends as the single line "a". Only one empty last
    // line is dropped; a blank line elsewhere stays and later fails the field count.
    QStringList lines = text.split(QLatin1Char('\n'));
    // A file that ends with a line break has no line after it.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    return lines;
}
} // namespace

QStringList SplitImportLine(const QString& line, const ImportOptions& options)
{
    // Cutting comes before stripping, so a delimiter between qualifiers still cuts: with the
    // default options "a,b" in its quotes becomes the two fields a and b.
    QStringList fields = line.split(options.delimiter, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (options.qualifier.size() == 1) {
        const QChar q = options.qualifier.at(0);
        for (QString& f : fields) {
            if (f.startsWith(q))
                f.remove(0, 1);
            // Tested after the first removal, so a field that is one lone qualifier simply becomes
            // empty.
            if (f.endsWith(q))
                f.chop(1);
        }
    }
    return fields;
}

std::optional<dba::QualityProceduresRecord> ImportedProcess(const QStringList& fields,
                                                            const QDateTime& now, QString& problem)
{
    dba::QualityProceduresRecord p;
    // value() gives an empty string for an index that is not there, so a short list cannot be read
    // past its end.
    p.Title = fields.value(0);
    p.Scope = fields.value(1);
    p.Reason = fields.value(2);
    p.MethodAndCommunication = fields.value(3);
    p.CreationAuthor = fields.value(4);
    p.CreationDate = date(fields.value(5)).value_or(now);
    const std::optional<double> frequency = number(fields.value(6));
    // Both bounds are exclusive and tested before rounding; 0, 13 or unreadable text gives 12. In
    // the default rounding mode halves go to the even number: 2.5 gives 2 and 3.5 gives 4.
    p.AuditFrequency = frequency && *frequency > 0 && *frequency < 13 ? qint16(std::nearbyint(*frequency)) : 12;
    static const QStringList no = {QStringLiteral("N"), QStringLiteral("F"), QStringLiteral("FALSE"),
                                   QStringLiteral("NO"), QStringLiteral("0")};
    // Text other than these five words, in upper or lower case, counts as approved, and so does an
    // empty field.
    p.Approved = !no.contains(fields.value(7).toUpper());
    p.Revision = 1;
    if (const std::optional<double> revision = number(fields.value(8))) {
        // Rounding comes before the range test, so 32767.4 is kept as 32767 while 32768 is
        // refused. The test is what makes the qint16 cast below valid.
        const double r = std::nearbyint(*revision);
        if (r < -32768 || r > 32767) {
            problem = QStringLiteral("Overflow");
            return std::nullopt;
        }
        p.Revision = qint16(r);
    }
    p.Draft = false;
    p.DateChanged = now;
    return p;
}

int ImportProcesses(const QString& fileName, const ImportOptions& options)
{
    // The user has to find the line that stopped the import in the file.
    const auto lineNamed = [](int index) {
        return QStringLiteral("\r\nLine ") + QString::number(index + 1);
    };
    QFile file(fileName);
    if (fileName.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        platform::Message(fileName.isEmpty() ? QStringLiteral("Bad file name or number") : file.errorString());
        return 0;
    }
    // The file is the user's choice and may be anything (a device, a file of
    // gigabytes): no more than a bound is read of it.
    const QByteArray bytes = file.read(ImportFileLimit + 1);
    file.close();
    // One byte more than the limit was asked for, so a file of exactly 67108864 bytes passes and a
    // larger one is noticed without being read whole.
    if (bytes.size() > ImportFileLimit) {
        platform::Message(QStringLiteral("The import file is larger than %1 MB: nothing was imported.")
                              .arg(ImportFileLimit / (1024 * 1024)));
        return 0;
    }
    const QStringList lines = readLines(bytes);
    int imported = 0;
    // Once the lines are read, each way out runs this, so the count is also shown after an error
    // message.
    const auto finish = [&imported] {
        platform::Message(QStringLiteral("Finished Importing ") + QString::number(imported)
                          + QStringLiteral(" records"));
        vrn_main::UpdateStatus(QStringLiteral("Ready"));
    };
    // n counts from 0 and the messages add 1: after a header row the first imported line is named
    // 2, its place in the file.
    for (int n = options.headerRow ? 1 : 0; n < lines.size(); ++n) {
        vrn_main::UpdateStatus(QStringLiteral("Importing Line ") + QString::number(n + 1));
        const QStringList fields = SplitImportLine(lines[n], options);
        if (fields.size() != FieldCount) {
            vrn_main::UpdateStatus(QStringLiteral("Ready"));
            platform::Message(QStringLiteral("Wrong number of fields in Import File.  Expected 9")
                              + lineNamed(n));
            finish();
            return imported;
        }
        QString problem;
        std::optional<dba::QualityProceduresRecord> process = ImportedProcess(fields, dba::Now(), problem);
        if (!process) {
            platform::Message(problem + lineNamed(n));
            finish();
            return imported;
        }
        // A failed insert is left out of the count but does not stop the run.
        if (dba::InsertQualityProcedures(*process, true) > 0)
            ++imported;
    }
    finish();
    return imported;
}

} // namespace vrn_quality
