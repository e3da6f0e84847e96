#pragma once

#include "foundation/CKxGeneralDialog.h"
#include "tools/IHeadCapToolbar.h"

#include <QString>
#include <QVector>

class CHeadCapture;
class CKxPushButton;
class CKxTabWidget;
class CUIPushButton;
class QFrame;
class QLabel;
class QSignalMapper;

// Where the user picks a new head photo: one of the sixteen system pictures beside the program
// or a square cut out of a local picture, previewed at 40 x 40 and 120 x 120. OK stores the
// choice in the card folder and uploads it, then hides the window (its opener deletes it);
// closing deletes it. GUI thread.
class CChangeHeadphotoDialog : public CKxGeneralDialog, public IHeadCapToolbar
{
    Q_OBJECT
public:
    explicit CChangeHeadphotoDialog(QWidget *parent = nullptr);
    ~CChangeHeadphotoDialog() override;

    // Shows the picture of the file in both previews; empty previews when it gives none.
    void SetPreview(const QString &path);
    // Stores and uploads the choice; nothing without one.
    virtual void ApplyHeadPhoto();

    // The crop widget's cut-out, written over head_tmp.png in the data root.
    void onImageCropped(QImage image) override;
    void OnSkinChanged() override;

    QString selectedPath() const { return m_strSelectedPath; }
    const QVector<QString> &systemImagePaths() const { return m_systemPaths; }
    CKxTabWidget *tabs() const { return m_pTabs; }
    CKxPushButton *systemButton(int index) const { return m_systemButtons.value(index); }
    CHeadCapture *headCapture() const { return m_pCapture; }
    QFrame *localPage() const { return m_pLocalPage; }
    QWidget *previewStrip() const { return m_pPreviewStrip; }
    QLabel *smallPreview() const { return m_pSmallPreview; }
    QLabel *largePreview() const { return m_pLargePreview; }
    CUIPushButton *okButton() const { return m_pOk; }
    CUIPushButton *cancelButton() const { return m_pCancel; }
    CUIPushButton *openFileButton() const { return m_pOpenFile; }

    // The copy in the card folder for an id and the chosen file: the id as one plain file name
    // with the chosen file's extension; empty when the extension is not 1 to 5 letters or digits
    // or the path would leave the folder.
    static QString cardCopyPath(const QString &id, const QString &chosen);
    // Replaces target by a copy of the chosen file, whole or not at all (the old one stays).
    static bool storeCopy(const QString &chosen, const QString &target);

public slots:
    void SLOT_SystemImageClick(int index);
    void OnclickClose();
    void OnclickOK();
    void OpenLocalFile();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    QString m_strSelectedPath;

private:
    QWidget *buildSystemPage();
    QFrame *buildLocalPage();
    QWidget *buildPreviewPanel();
    void applySkinColors();

    QVector<QString> m_systemPaths;
    QVector<CKxPushButton *> m_systemButtons;
    QSignalMapper *m_pMapper = nullptr;
    CKxTabWidget *m_pTabs = nullptr;
    QWidget *m_pSystemPage = nullptr;
    QFrame *m_pLocalPage = nullptr;
    CHeadCapture *m_pCapture = nullptr;
    CUIPushButton *m_pOpenFile = nullptr;
    QWidget *m_pPreviewStrip = nullptr;
    QLabel *m_pCaption = nullptr;
    QLabel *m_pSmallText = nullptr;
    QLabel *m_pSmallPreview = nullptr;
    QLabel *m_pLargeText = nullptr;
    QLabel *m_pLargePreview = nullptr;
    CUIPushButton *m_pOk = nullptr;
    CUIPushButton *m_pCancel = nullptr;
};

// The same for a group's portrait: stops while offline, uploads through the team portraits.
class CChangeGroupPhotoDialog : public CChangeHeadphotoDialog
{
    Q_OBJECT
public:
    CChangeGroupPhotoDialog(const QString &groupJid, QWidget *parent = nullptr);
    ~CChangeGroupPhotoDialog() override;

    void ApplyHeadPhoto() override;
    QString groupJid() const { return m_strGroupJid; }

private:
    QString m_strGroupJid;
};
