/*
 * Draws a white box behind two child labels: the file-type icon and, overlapping the box's lower
 * right corner, a small mark that SetState swaps by the sign of its argument. The constructor
 * prepares both labels before it calls SetState, and later calls change just the mark.
 */
#include "fileshare/CKXFileShareTransmitLogo.h"

#include "fileshare/FileShareUi.h"

#include "foundation/ClientGlobals.h"
#include "messageview/FileTypeIcons.h"

#include <QLabel>
#include <QPainter>

namespace {

using KxFileShareUi::px;
} // namespace

CKXFileShareTransmitLogo::CKXFileShareTransmitLogo(
    int direction, const QString &extension, QWidget *parent)
    : QFrame(parent)
    , m_pTypeLabel(new QLabel(this))
    , m_pStateLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("ckxfilesharelogoframe"));
    // Selecting by object name keeps the style off the labels, which are QFrames as well.
    setStyleSheet(
        QStringLiteral("QFrame#%1 { background-color: rgba(255,255,255,0);}").arg(objectName()));
    setFixedSize(px(39), px(38));
    const QString labelStyle = QStringLiteral("QLabel {background-color : rgba(0,0,0, 0);}");
    m_pTypeLabel->setStyleSheet(labelStyle);
    m_pTypeLabel->setGeometry(px(6), px(4), px(24), px(28));
    m_pTypeLabel->setAlignment(Qt::AlignCenter);
    // The icon lookup gets a made-up file name: .pdf becomes x.pdf.
    m_pTypeLabel->setPixmap(
        getFileTypePixmap(QStringLiteral("x") + extension)
            .scaled(px(24), px(28), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    m_pStateLabel->setStyleSheet(labelStyle);
    m_pStateLabel->setGeometry(px(27), px(26), px(12), px(12));
    m_pStateLabel->setScaledContents(true);
    SetState(direction);
}

void CKXFileShareTransmitLogo::SetState(int direction)
{
    m_nState = direction;
    const char *name = direction == 0 ? "/ChatDialog/FileShareTransmitIconComplete.png"
        : direction < 0               ? "/ChatDialog/FileShareTransmitIconUpload.png"
                                      : "/ChatDialog/FileShareTransmitIconDownload.png";
    m_pStateLabel->setPixmap(
        QPixmap(KxClient::skinPath(QStringLiteral(":/ChatDialog"), QLatin1String(name))));
}

void CKXFileShareTransmitLogo::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(216, 216, 216), 1));
    painter.setBrush(Qt::white);
    // Half-pixel offsets put the one-pixel outline on pixel centres, so it stays crisp with
    // antialiasing; the child labels are painted over it afterwards.
    painter.drawRoundedRect(QRectF(0.5, 0.5, px(34), px(36)), 2, 2);
}
