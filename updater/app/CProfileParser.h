#pragma once

#include "updater/app/IProfileParser.h"

#include <QByteArray>
#include <QString>

class CXmlReader;

// Turns one profile file into a tree of its listener's element objects (the skin's XML reader,
// blanks kept) and hands the tree over. It keeps no tree of its own.
class CProfileParser : public IProfileParser
{
public:
    explicit CProfileParser(IProfileParserListener *listener);
    ~CProfileParser() override = default;

    // False, with OnError, when the file cannot be read, has no root or the tree cannot be
    // built; otherwise the listener's OnElement has the tree.
    bool Load(const QString &file) override;
    // The same for a profile already in memory; name stands for the file in the messages.
    bool LoadFromData(const QByteArray &bytes, const QString &name);
    // Writes the tree as UTF-8 XML, two blanks of indent per level; false when the file cannot
    // be written.
    bool Save(const QString &file, IXmlObject *root) override;
    void Release() override;

    // The XML Save writes for a tree.
    QString ToXml(IXmlObject *root);

private:
    // Builds the tree of a loaded document and hands it over.
    bool Build(CXmlReader &reader, const QString &file);

    IProfileParserListener *m_listener;
    QString m_output;
};
