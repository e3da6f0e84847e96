#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

class CKxDialog;

// The pictures the gallery is skinned with, painted at run time for one UI factor into a
// temporary folder of their own (removed with the skin). The library uses pixel values as they
// are given, so every size here is already multiplied by the factor.
class CGallerySkin
{
public:
    explicit CGallerySkin(double factor);

    bool isValid() const { return m_valid; }
    double factor() const { return m_factor; }
    // A size of the 1.0 look at this skin's factor.
    int scaled(int pixels) const;

    // The file and the picture painted into it: "background", "menu", "minimise",
    // "maximise", "close" (each also with "_hover" and "_pressed"), "check_off", "check_on",
    // "radio_off", "radio_on", "combo", "combo_hover", "arrow", "arrow_open", "popup", "tool".
    QString path(const QString &name) const;
    QImage image(const QString &name) const;

    // Slice widths of the nine-slice pictures. The background's is also the border the frames
    // of the dialog sit in.
    int backgroundSlice() const { return scaled(8); }
    int menuSlice() const { return scaled(10); }
    int titleBarHeight() const { return scaled(30); }

    // Gives a dialog the skin's background, title bar and title; the caller applies the sheets.
    void dress(CKxDialog &dialog, const QString &title) const;

    static QColor titleColor() { return QColor(33, 111, 196); }
    static QColor backgroundColor() { return QColor(246, 247, 249); }
    static QColor edgeColor() { return QColor(150, 162, 180); }
    static QColor menuTopColor() { return QColor(222, 234, 250); }
    static QColor menuBodyColor() { return QColor(255, 255, 255); }
    static QColor menuBottomColor() { return QColor(236, 238, 242); }

private:
    void add(const QString &name, const QImage &image);
    void paintAll();

    double m_factor;
    QTemporaryDir m_dir;
    QHash<QString, QImage> m_images;
    bool m_valid = false;
};
