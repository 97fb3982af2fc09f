#pragma once
// The shared helpers of the application core that every other part calls.
#include "app/globals.h"

#include <QString>
#include <QVariant>

namespace vrn_main {

// Copied from the settings row at start-up (and by the Options dialog).
extern QString OrganisationName;
extern bool IncludeDraftItems;
extern bool InternetEnabled;
extern qint16 DefaultAuditFrequency;
// True when the command line asked for a publish run ("/p").
extern bool PublishOnStart;

// ---- small helpers
// A Yes/No question (No is the default); an empty title gives the application's title.
bool Confirm(const QString& title, const QString& prompt);
QString GetTextBetween(const QString& text, const QString& startMarker, const QString& endMarker,
                       qint16& startPos);
QString NullToStr(const QVariant& value);
QString CrLfToComma(const QString& text);
QString FindSlot(const QString& parentCatId);

// ---- paths and file dialogs
QString GetRelativePath(const QString& target, const QString& base);
QString FixPath(const QString& path);
QString GetFileTitleFromFullPath(const QString& path);
// Empty on Cancel.
QString OpenFile(const QString& title, const QString& filter, const QString& initialFolder);
QString SaveAs(const QString& proposedName, const QString& filter, const QString& title);
QString BrowseForFile(const QString& title, const QString& filter);

// ---- locale
QString GetLocalDateFormat(); // "dd/mm/yy", "dd.mm.yy" or "mm/dd/yy"
QString FormatData(QVariant& value, qint32 kind);

// ---- status and progress
// The percentage UpdateStatus shows: 0 for no total, 100 past the end,
// otherwise current / total rounded to a whole number.
qint32 ProgressPercent(qint32 current, qint32 total);
void UpdateStatus(const QString& text, qint32 current = 0, qint32 total = 0, bool busy = false,
                  bool progressWindow = false, const QString& title = QString(),
                  qint32 overall = 0);
// The caption and first bar of the progress window, which a publish run writes
// its section names and overall progress into.
void SetProgressCaption(const QString& text);
void SetProgressValue(qint32 value);

// Where status and progress go: the main window and the progress window, or
// nothing in a run without windows.
class StatusView {
public:
    virtual ~StatusView() = default;
    virtual void SetBusy(bool busy) = 0;
    virtual void ShowStatus(const QString& text, qint32 percent) = 0;
    virtual void ShowProgressWindow(const QString& title, const QString& text, qint32 overall,
                                    qint32 percent) = 0;
    virtual void HideProgressWindow() = 0;
    virtual void SetProgressCaption(const QString& text) = 0;
    virtual void SetProgressValue(qint32 value) = 0;
};
// Installs the view (nullptr: status goes nowhere). The view is not owned.
void SetStatusView(StatusView* view);

// ---- debug log
extern bool DebugMode;
void WriteDebugLog(const QString& source, const QString& message);

} // namespace vrn_main
