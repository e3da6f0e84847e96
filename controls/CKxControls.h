#pragma once

#include "controls/KxControlsGlobal.h"

#include <QString>

// The look settings every control of the library reads when it builds its appearance. The client
// sets them once at start-up, before its first window; nothing built earlier is restyled.
class KXCONTROLS_EXPORT CKxControls
{
public:
    static QString getFontName();
    static void setFontName(const QString &name);
    static int getFontSize();
    static void setFontSize(int size);
    static double getUIFactor();
    static void setUIFactor(double factor);
    static int getTreeNameSignMargin();
    static void setTreeNameSignMargin(int margin);

    // The selector suffix of a button state (VL_BTN_STATE): "", ":hover", ":pressed",
    // ":disabled", ":checked"; empty for any other value.
    static const QString &stateSuffix(int state);

    // Read directly by the client as well as through the getters.
    static int m_nFontSize;
    static double m_dUIFactor;

private:
    static QString m_strFontName;
    static int m_NameSignMargin;
};
