#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class CKxGeneralDialog;
class QSignalMapper;

// The open secondary dialogs of one owner window under string keys: the same dialog is never
// open twice, the registry takes over the close button of every dialog it holds, and closes
// them all when the owner goes (sign-out, exit). A dialog is judged alive by its native window,
// never by its pointer alone: a registered dialog that deleted itself is never touched, and one
// whose native window was made again (new window flags) is still known. Closing means
// close, then deleteLater, so a dialog closing from its own handler is not deleted under its
// feet. GUI thread.
class CDialogManager : public QObject
{
    Q_OBJECT
public:
    // The type message boxes are registered under.
    static constexpr int MessageBoxType = 14;

    // replaceExisting: a new dialog under a taken key replaces the old one (true), or the old
    // one comes to the front and the new one is dropped (false).
    explicit CDialogManager(bool replaceExisting = true, QObject *parent = nullptr);
    // Closes every dialog it holds.
    ~CDialogManager() override;

    // "<id>@_@_<type>".
    static QString makeKey(const QString &id, int type);

    // Registers (and shows) a dialog under the key of id and type. Under a key whose dialog is
    // still open, with replacing on the old dialog closes; with it off the old one is brought
    // forward, the new one goes by deleteLater and false is returned. A null dialog: false.
    bool addDialog(const QString &id, int type, CKxGeneralDialog *dialog, bool show);
    // Records a box without showing it, under type 14 and the id, or, for an empty id, the
    // local time ("yyyy-MM-dd hh:mm:ss ddd"). A taken key gets a counter ("#2", "#3", ...), so
    // boxes of the same second never replace or refuse each other, whatever the replacing
    // flag. Returns the key, empty for a null box.
    QString registerMessageBox(CKxGeneralDialog *box, const QString &id);
    // Closes the dialog of the key if it is still open; forgets the key in any case.
    void closeDialog(const QString &id, int type);
    // The first entry (in key order) holding the pointer: closes its dialog if it is still open
    // and forgets the entry; returns the number of entries forgotten (0 or 1). The pointer is
    // only compared, so it may be one of a dialog that is gone.
    int removeDialog(QWidget *dialog);
    void closeAllDialogs();

    bool isReplaceExisting() const { return m_bReplaceExisting; }
    void setReplaceExisting(bool replace) { m_bReplaceExisting = replace; }
    // Whether a key is registered, and its dialog while that is still open (else null).
    bool contains(const QString &key) const { return m_dialogs.contains(key); }
    QWidget *dialogOf(const QString &key) const;
    QStringList keys() const { return m_dialogs.keys(); }
    int count() const { return m_dialogs.size(); }

    // Where registerMessageBox takes its time from (the local clock, by default); tests pass
    // a clock that stands still.
    static void SetTimeSource(std::function<QDateTime()> source);

public slots:
    void onCloseClick(QWidget *dialog);

private:
    struct Entry
    {
        // Compared only; the guard says whether the object is still there.
        QWidget *dialog = nullptr;
        QPointer<QWidget> guard;
        WId window = 0;
    };

    static bool isAlive(const Entry &entry);
    // Closes and schedules the deletion of a dialog that is still open.
    static void closeEntry(const Entry &entry);
    void insert(const QString &key, CKxGeneralDialog *dialog);

    QMap<QString, Entry> m_dialogs;
    QSignalMapper *m_pCloseMapper = nullptr;
    bool m_bReplaceExisting = true;
};
