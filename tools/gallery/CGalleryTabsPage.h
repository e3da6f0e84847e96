#pragma once

#include <QColor>
#include <QTemporaryDir>
#include <QWidget>

class CGallerySkin;
class CKXAnimateTextEdit;
class CKXBubblePopup;
class CKxPushButtonEx;
class CKxTabWidget;

// The gallery's page of tabs, bubble pop-up and animated text: a tab widget with marker dots and
// the selected tab's arrow, whose first page is a text view of animated GIF pictures, and a
// button that opens a bubble pop-up with its arrow at the button. The pictures are written for
// the skin's UI factor into a temporary folder of the page's own.
class CGalleryTabsPage : public QWidget
{
    Q_OBJECT
public:
    explicit CGalleryTabsPage(const CGallerySkin &skin, QWidget *parent = nullptr);

    bool isValid() const { return m_valid; }
    CKxTabWidget *tabs() const { return m_pTabs; }
    CKXAnimateTextEdit *textView() const { return m_pText; }
    CKxPushButtonEx *bubbleButton() const { return m_pBubbleButton; }
    CKXBubblePopup *bubble() const { return m_pBubble; }
    // The middle of the button's top edge, global: where the bubble's arrow points.
    QPoint bubbleAnchor() const;
    // The size of the animated pictures.
    QSize pictureSize() const { return m_pictureSize; }

    static QColor tabBarColor() { return QColor(232, 238, 246); }

public slots:
    void openBubble();

private:
    QWidget *buildTextView(const CGallerySkin &skin);
    void buildTabs(const CGallerySkin &skin);
    void buildBubble(const CGallerySkin &skin);
    QString writePicture(const QString &name, const QImage &image);

    QTemporaryDir m_dir;
    bool m_valid = true;
    QSize m_pictureSize;
    CKxTabWidget *m_pTabs = nullptr;
    CKXAnimateTextEdit *m_pText = nullptr;
    CKxPushButtonEx *m_pBubbleButton = nullptr;
    CKXBubblePopup *m_pBubble = nullptr;
};
