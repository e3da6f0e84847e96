#pragma once

#include "controls/KxControlsGlobal.h"

#include <QSize>
#include <QString>
#include <QStringList>

// The style of a check box or radio button: a background, the indicator's size, and for each of
// the eight indicator states an image and a text style, joined in that order.
class KXCONTROLS_EXPORT CKxIndicatorStyle
{
public:
    static constexpr int kStateCount = 8;

    // className: "QCheckBox" or "QRadioButton"; selectors: the indicator selector of each state.
    CKxIndicatorStyle(const QString &className, const QStringList &selectors);

    void setBackground(const QString &color);
    // Both return false and change nothing for a state outside 0..7.
    bool setImage(int state, const QString &image, int width);
    bool setText(int state, const QString &color, int size);
    void setIndicatorSize(const QSize &size);
    QString styleSheet() const;

private:
    QString m_strClass;
    QStringList m_selectors;
    QString m_strBackground;
    QString m_strImage[kStateCount];
    QString m_strIndicatorSize;
    QString m_strText[kStateCount];
};
