#pragma once

#include <QFrame>
#include <QString>

class CKxImage;
class CKxLabel;
class QLabel;

// The thin bar a message view lays over its edge to announce what the reader cannot see: a
// message that mentions the user (kind 0), a new message while the view is scrolled away
// (kind 1), or a count of unread messages (kind 2). A click hides it and asks the view to show
// the announced message. Its texts are plain text: a message that looks like markup shows as
// written. GUI thread.
class CKXPromptToolbar : public QFrame
{
    Q_OBJECT
public:
    enum Kind { AtMe = 0, NewMessage = 1, UnreadTip = 2 };

    explicit CKXPromptToolbar(int type, QWidget *parent = nullptr);
    ~CKXPromptToolbar() override;

    // Photo and text of the bar, and the message a click locates.
    void SetPrompt(const QString &jid, const QString &text, const QString &messageId);

    int type() const { return m_nType; }
    QString messageId() const { return m_strMessageId; }
    // For tests: the text shown and the close button's area (empty without one).
    QString shownText() const;
    QRect closeButtonRect() const;
    const QLabel *headLabel() const;

signals:
    void LocateCertainMessage(QString &strMessageID);
    void CloseBtnIsClick();

public slots:
    void OnCloseBtnClick();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    CKxLabel *m_pHeadLabel = nullptr;
    CKxLabel *m_pTextLabel = nullptr;
    CKxImage *m_pCloseButton = nullptr;
    QString m_strMessageId;
    int m_nType = 0;
};
