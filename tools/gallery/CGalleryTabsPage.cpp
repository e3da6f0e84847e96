/*
 * Builds a column with the tab widget on top, a button below it and a bubble pop-up that belongs
 * to the page. The constructor calls buildTabs, which gets its first page from buildTextView, then
 * makes the button and calls buildBubble. GIF and PNG files are written to the page's folder on
 * the way; a failure clears m_valid but does not stop the building. Later a click on the button
 * reaches openBubble, which asks bubbleAnchor where the button is at that moment.
 */
#include "CGalleryTabsPage.h"

#include "CGallerySkin.h"
#include "GifWriter.h"
#include "controls/CKXAnimateTextEdit.h"
#include "controls/CKXBubblePopup.h"
#include "controls/CKxLabel.h"
#include "controls/CKxPushButtonEx.h"
#include "controls/CKxTabWidget.h"

#include <QBoxLayout>
#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace {

const QString kText = QStringLiteral("rgb(60,60,60)");

QImage blank(QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

// One frame of an animated face: a disc in `color` with a darker ring, on white. Every pixel is
// opaque, so the GIF keeps it as it is.
QImage faceFrame(int size, const QColor &color, int turn)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    // At size 20 the pen is 2 wide, and the ring reaches from 0 to 19, just inside the picture.
    p.setPen(QPen(color.darker(160), qMax(1, size / 10)));
    p.setBrush(color);
    p.drawEllipse(QRect(1, 1, size - 3, size - 3));
    // A dot that goes round, so every frame differs in shape as well as colour.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // At size 20 the dot is 4 wide and its spots are 5,5 then 11,5 then 11,11 then 5,11, which is
    // clockwise. The remainder below lets turn run past 3, but turn must not be negative.
    const int dot = qMax(2, size / 5);
    const QPoint spots[] = { { size / 4, size / 4 }, { size * 3 / 4 - dot, size / 4 },
        { size * 3 / 4 - dot, size * 3 / 4 - dot }, { size / 4, size * 3 / 4 - dot } };
    p.drawRect(QRect(spots[turn % 4], QSize(dot, dot)));
    return image;
}

// An arrow picture for a side: a white triangle pointing away from the bubble, edged like the
// bubble's panel.
QImage arrowPicture(QSize size, POPUP_ARROW_DIRECT direction)
{
    QImage image = blank(size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(CGallerySkin::edgeColor());
    p.setBrush(Qt::white);
    const qreal w = size.width();
    const qreal h = size.height();
    QPainterPath path;
    switch (direction) {
    case POPUP_ARROW_LEFT:
        path.moveTo(w, 0);
        path.lineTo(0, h / 2);
        path.lineTo(w, h);
        break;
    case POPUP_ARROW_RIGHT:
        path.moveTo(0, 0);
        path.lineTo(w, h / 2);
        path.lineTo(0, h);
        break;
    case POPUP_ARROW_TOP:
        path.moveTo(0, h);
        path.lineTo(w / 2, 0);
        path.lineTo(w, h);
        break;
    // The bottom arrow, tip down, is also what any other direction value would get.
    default:
        path.moveTo(0, 0);
        path.lineTo(w / 2, h);
        path.lineTo(w, 0);
        break;
    }
    // The path is left open: filled whole, edged along its two slanted sides only, so its base
    // joins the bubble.
    p.drawPath(path);
    return image;
}

// The label comes back without a parent; the caller has to put it into a tab or a layout.
CKxLabel *label(const CGallerySkin &skin, const QString &text)
{
    auto *l = new CKxLabel(text);
    l->SetTextColorAndSize(kText, skin.scaled(13), false);
    l->SetStyleToControl();
    l->setWordWrap(true);
    return l;
}

} // namespace

// The picture size is set ahead of the body because buildTextView reads it while the tabs are
// being built.
CGalleryTabsPage::CGalleryTabsPage(const CGallerySkin &skin, QWidget *parent)
    : QWidget(parent)
    , m_pictureSize(skin.scaled(20), skin.scaled(20))
{
    // Must come before the build calls: they only ever clear the flag, and setting it after them
    // would hide a failed write.
    m_valid = m_dir.isValid();
    auto *layout = new QVBoxLayout(this);
    const int margin = skin.scaled(12);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(skin.scaled(10));
    buildTabs(skin);
    // The stretch of 1 gives the spare height to the tabs; the button keeps its fixed size.
    layout->addWidget(m_pTabs, 1);

    m_pBubbleButton = new CKxPushButtonEx;
    m_pBubbleButton->setObjectName(QStringLiteral("bubblebutton"));
    m_pBubbleButton->setText(QStringLiteral("Open a bubble"));
    m_pBubbleButton->setFixedSize(skin.scaled(140), skin.scaled(28));
    const int radius = skin.scaled(3);
    m_pBubbleButton->SetButtonBGColor(VL_BTN_NORMAL, QStringLiteral("rgb(88,170,90)"), radius);
    m_pBubbleButton->SetButtonBGColor(VL_BTN_HOVER, QStringLiteral("rgb(104,188,106)"), radius);
    m_pBubbleButton->SetButtonBGColor(VL_BTN_PRESSED, QStringLiteral("rgb(70,150,72)"), radius);
    m_pBubbleButton->SetTextColorAndSize(
        VL_BTN_NORMAL, QStringLiteral("white"), skin.scaled(13), true);
    m_pBubbleButton->SetStyleToControl();
    connect(m_pBubbleButton, &QPushButton::clicked, this, &CGalleryTabsPage::openBubble);
    layout->addWidget(m_pBubbleButton, 0, Qt::AlignHCenter);
    buildBubble(skin);
}

// Returns the path even when the save failed, so only m_valid tells. The format is PNG whatever
// ending the name has.
QString CGalleryTabsPage::writePicture(const QString &name, const QImage &image)
{
    const QString path = m_dir.filePath(name);
    if (!image.save(path, "PNG"))
        m_valid = false;
    return path;
}

QWidget *CGalleryTabsPage::buildTextView(const CGallerySkin &skin)
{
    m_pText = new CKXAnimateTextEdit;
    m_pText->setObjectName(QStringLiteral("animatedtext"));
    m_pText->setFrameShape(QFrame::NoFrame);
    QFont font = m_pText->font();
    // A size in pixels makes the text follow the skin's factor and not the screen's resolution.
    font.setPixelSize(skin.scaled(13));
    m_pText->setFont(font);

    const QColor colors[][3] = {
        { QColor(240, 170, 40), QColor(230, 90, 60), QColor(200, 60, 140) },
        { QColor(33, 111, 196), QColor(40, 170, 200), QColor(90, 80, 200) },
        { QColor(88, 170, 90), QColor(160, 190, 40), QColor(40, 140, 110) },
    };
    QStringList pictures;
    for (int i = 0; i < 3; ++i) {
        QList<QImage> frames;
        // Three colours serve four frames, so the last frame repeats the first colour with the dot
        // elsewhere. Adding i starts each face's dot one corner further on: face 1 uses turns 1,
        // 2, 3 and 4, the last of which wraps to spot 0.
        for (int f = 0; f < 4; ++f)
            frames.append(faceFrame(m_pictureSize.width(), colors[i][f % 3], f + i));
        QByteArray gif;
        QString error;
        const QString path = m_dir.filePath(QStringLiteral("face%1.gif").arg(i));
        QFile file(path);
        // Evaluated left to right: the file is opened only once the frames are encoded, and
        // written only once it is open. A short write counts as a failure too. The file closes at
        // the end of each pass, so its data is flushed before setHtml names it.
        if (!GifWriter::encode(frames, 30, gif, error) || !file.open(QIODevice::WriteOnly)
            || file.write(gif) != gif.size())
            m_valid = false;
        // Escaping keeps a quote or an ampersand in the folder's path from breaking the src
        // attribute.
        pictures.append(QStringLiteral("<img src=\"%1\">").arg(path.toHtmlEscaped()));
    }
    // One arg call with three strings fills all the places in a single pass, so a percent sign and
    // digit inside a path are not taken for another place.
    m_pText->setHtml(QStringLiteral("<p>An animated text view: each GIF picture in it has a "
                                    "movie of its own, %1 and %2 in one line,</p>"
                                    "<p>and %3 here, redrawn at most fifteen times a second "
                                    "while it is in view.</p>")
                         .arg(pictures.at(0), pictures.at(1), pictures.at(2)));
    return m_pText;
}

void CGalleryTabsPage::buildTabs(const CGallerySkin &skin)
{
    m_pTabs = new CKxTabWidget;
    m_pTabs->setObjectName(QStringLiteral("tabs"));
    const int bar = skin.scaled(36);
    m_pTabs->setTabBarHeight(bar);
    m_pTabs->setTabbarColor(tabBarColor());
    // Built from two points, the rectangle has exactly 0 as its right() and the scaled 2 as its
    // bottom(). Built from a width and height, both would come out one less.
    m_pTabs->setTabBarBorderColor(
        CGallerySkin::titleColor(), QRect(QPoint(0, 0), QPoint(0, skin.scaled(2))));
    const QString names[]
        = { QStringLiteral("Chats"), QStringLiteral("Contacts"), QStringLiteral("Groups") };
    for (int i = 0; i < 3; ++i) {
        QWidget *page = i == 0
            ? buildTextView(skin)
            : label(skin, QStringLiteral("The page of the %1 tab.").arg(names[i]));
        // The tab is added first because the calls after it address it by its index, which relies
        // on tabs being numbered in the order they are added.
        m_pTabs->AddTab(names[i], page);
        m_pTabs->setText(i, names[i]);
        // At factor 1.0 a tab is 100 by 36 and its button 80 by 24, which leaves some of the bar
        // visible around the button.
        m_pTabs->setTabSize(i, QSizeF(skin.scaled(100), bar));
        m_pTabs->SetTabButtonSize(i, QSize(skin.scaled(80), skin.scaled(24)));
        m_pTabs->SetTextColorAndSize(i, VL_BTN_NORMAL, kText, skin.scaled(13));
        m_pTabs->SetTextColorAndSize(
            i, VL_BTN_CHECKED, CGallerySkin::titleColor().name(), skin.scaled(13));
        // Without a border the buttons would keep the native bevel under their colour.
        m_pTabs->SetButtonBGStyleSheet(
            i, VL_BTN_NORMAL, QStringLiteral("background-color: rgba(0,0,0,0); border: none;"));
        m_pTabs->SetButtonBGStyleSheet(i, VL_BTN_HOVER,
            QStringLiteral("background-color: rgba(255,255,255,150); border: none;"));
        m_pTabs->SetButtonBGStyleSheet(
            i, VL_BTN_CHECKED, QStringLiteral("background-color: white; border: none;"));
        // Qt joins the borders diagonally only between opaque ones: the sides take the bar's
        // colour, and the bottom border shows as a triangle.
        m_pTabs->SetTabSelectedArrowImg(i, tabBarColor().name(), CGallerySkin::titleColor().name(),
            QSize(skin.scaled(12), skin.scaled(6)), 0);
        m_pTabs->SetStyleToControl(i);
    }
    m_pTabs->addStretch(1);
    m_pTabs->SetShowFlag(1, true);
    m_pTabs->SetShowFlag(2, true);
    m_pTabs->SetTooltip(1, QStringLiteral("New contacts"));
    // Selected after all the tabs have been added and styled; index 0 is the animated text.
    m_pTabs->SetCurrentIndex(0);
}

void CGalleryTabsPage::buildBubble(const CGallerySkin &skin)
{
    m_pBubble = new CKXBubblePopup(this);
    m_pBubble->setObjectName(QStringLiteral("bubble"));
    const QSize across(skin.scaled(18), skin.scaled(9));
    // The same size turned on its side, so the arrow's base is 18 long and its height 9, at factor
    // 1.0, on whichever side it sits.
    const QSize upright(across.height(), across.width());
    // The files are passed in the order left, right, top, bottom. All four are supplied, although
    // only the bottom one is selected below.
    m_pBubble->SetArrowImage(
        writePicture(QStringLiteral("arrow_left.png"), arrowPicture(upright, POPUP_ARROW_LEFT)),
        writePicture(QStringLiteral("arrow_right.png"), arrowPicture(upright, POPUP_ARROW_RIGHT)),
        writePicture(QStringLiteral("arrow_top.png"), arrowPicture(across, POPUP_ARROW_TOP)),
        writePicture(QStringLiteral("arrow_bottom.png"), arrowPicture(across, POPUP_ARROW_BOTTOM)));
    m_pBubble->SetArrowDirect(POPUP_ARROW_BOTTOM);
    // This file lies in the skin's folder, not the page's, so a failure to write it shows in the
    // skin's isValid and not here.
    m_pBubble->SetBackGround(skin.path(QStringLiteral("popup")), QStringLiteral("white"), 1);
    m_pBubble->GetContentLayout()->addWidget(label(skin,
        QStringLiteral("A bubble pop-up. Its arrow points at the button; a click "
                       "outside it closes it.")));
    m_pBubble->resize(skin.scaled(220), skin.scaled(90));
}

// Worked out afresh on each call, so it stays right after the window is moved or resized. For a
// button 140 wide it is the point 70, 0 in the button's own coordinates.
QPoint CGalleryTabsPage::bubbleAnchor() const
{
    return m_pBubbleButton->mapToGlobal(QPoint(m_pBubbleButton->width() / 2, 0));
}

void CGalleryTabsPage::openBubble()
{
    m_pBubble->ShowPopup(false, QPointF(bubbleAnchor()));
}
