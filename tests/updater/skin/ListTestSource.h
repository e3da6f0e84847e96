/*
 * Computes what a list control asks for from the item number alone, so the expected text of a cell
 * is known without stored data, and turns the control's notifications into text lines. The
 * source's public fields are read afresh on each call, so a change shows at the next query. The
 * listener only appends to its events, in the order the calls arrive, until its owner clears them.
 */
#pragma once

#include <QFileInfo>

// A data source and a listener for the list control's tests, the gallery and the benchmark:
// count items named "item N" in groups of groupSize (0: one group), with an optional picture
// in the first column.
#include "updater/skin/CxSkinListCtrl.h"

#include <QStringList>

class ListTestSource : public IxSkinListCtrlDataSource
{
public:
    explicit ListTestSource(int items)
        : count(items)
    {
    }
    void BeginPaint(int *) override { ++paints; }
    void EndPaint(int) override { }
    int GetItemCount(void *) override { return count; }
    // With groupSize 3, item 7 gives 7 / 3 = 2, so "group 2". The test for a positive size also
    // keeps the division away from zero.
    void GetGroupName(QString *text, void *, int item) override
    {
        *text = groupSize > 0 ? QStringLiteral("group %1").arg(item / groupSize) : QString();
    }
    void GetItemText(QString *text, void *, int, int item, int column, int, Draw::Argb *) override
    {
        *text
            = column == 0 ? QStringLiteral("item %1").arg(item) : QStringLiteral("c%1").arg(column);
    }
    CDrawImage *GetItemImage(void *, int, int, int column, int, int *alignment) override
    {
        *alignment = 0;
        // The picture stays the property of whoever set it; nothing here deletes it.
        return column == 0 ? image : nullptr;
    }
    bool OnDragOver() override { return false; }
    void OnDragEnd() override { }

    int count = 0;
    int groupSize = 0;
    int paints = 0;
    CDrawImage *image = nullptr;
};

class ListTestListener : public IxSkinListCtrlListener
{
public:
    // The values 3 and 5 give "3,5"; an empty selection gives an empty string, so events then show
    // "{}".
    static QString join(const std::vector<int> &values)
    {
        QStringList out;
        for (int v : values)
            out << QString::number(v);
        return out.join(QLatin1Char(','));
    }
    void OnItemClick(const std::vector<int> &selection, int item, int column, bool inCell) override
    {
        events << QStringLiteral("click %1 %2 %3 {%4}")
                      .arg(item)
                      .arg(column)
                      .arg(inCell)
                      .arg(join(selection));
    }
    void OnItemRightClick(const std::vector<int> &selection, int item, int, bool) override
    {
        events << QStringLiteral("rclick %1 {%2}").arg(item).arg(join(selection));
    }
    void OnItemDoubleClick(const std::vector<int> &, int item, int, bool) override
    {
        events << QStringLiteral("dblclick %1").arg(item);
    }
    void OnItemsMoved(const std::vector<int> &selection, int insertion) override
    {
        events << QStringLiteral("moved {%1} %2").arg(join(selection)).arg(insertion);
    }
    // Directories are dropped from the paths, so the expected line doesn't depend on where the
    // files lie: "/tmp/a.png" at 2 gives "files a.png 2".
    void OnFilesDropped(const std::vector<QString> &files, int insertion) override
    {
        QStringList names;
        for (const QString &file : files)
            names << QFileInfo(file).fileName();
        events << QStringLiteral("files %1 %2").arg(names.join(QLatin1Char(','))).arg(insertion);
    }

    QStringList events;
};
