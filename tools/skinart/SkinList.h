#pragma once

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

// One picture of the list: where it lies in the bundle and how it is drawn.
struct SkinPicture
{
    QString prefix; // "Contacts"
    QString path; // "/contacts/default_headphoto_1.png"
    QSize size;
    QString kind; // what is drawn ("person", "plus", ...)
    QColor foreground;
    QColor background; // invalid: transparent
    QString shape; // "none", "circle", "round", "square": the background's outline
    int count = 1; // kinds that draw several things ("mosaic": persons)
    // A resource path of its own outside the skin folders (":/icon/file"); empty: the skin's.
    QString at;
    // The colours of the frames of "frames" and their delays in hundredths of a second (the
    // last delay stands for the frames after it).
    QList<QColor> frameColors;
    QList<int> delays;

    // The resource path: ":/Contacts/skin/contacts/default_headphoto_1.png", or the own one.
    QString resourcePath() const
    {
        return at.isEmpty() ? QStringLiteral(":/%1/skin%2").arg(prefix, path) : at;
    }
    // The bundle's prefix and the alias below it: "/Contacts" and "skin/contacts/...", or "/"
    // and the own path without ":/".
    QString bundlePrefix() const
    {
        return at.isEmpty() ? QLatin1Char('/') + prefix : QStringLiteral("/");
    }
    QString bundleAlias() const { return at.isEmpty() ? QStringLiteral("skin") + path : at.mid(2); }
    // The file below the output folder: "Contacts/skin/contacts/default_headphoto_1.png".
    QString fileName() const { return prefix + QStringLiteral("/skin") + path; }
};

// Reads the list. A line is "<prefix> <path> <width>x<height> <kind> [key=value ...]" with the
// keys fg, bg, shape, count, at, frames (colours, comma-separated) and delays (numbers); a line
// starting with '#' is a comment. Errors name the line.
bool readSkinList(const QString &fileName, QList<SkinPicture> &pictures, QString &error);
