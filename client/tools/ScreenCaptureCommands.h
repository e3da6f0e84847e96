#pragma once

#include <QUndoCommand>

class CScreenCapture;
class QGraphicsItem;
class QGraphicsScene;

// One finished annotation item. The item is in the scene already when the command is pushed, so
// redo does nothing; undo takes the item away and deletes it.
class AddGraphicsItem : public QUndoCommand
{
public:
    AddGraphicsItem(QGraphicsScene *scene, QGraphicsItem *item, QUndoCommand *parent = nullptr);

    void redo() override { }
    void undo() override;

    QGraphicsItem *item() const { return m_pItem; }

private:
    QGraphicsScene *m_pScene;
    QGraphicsItem *m_pItem;
};

// The first tool chosen: lays the drawing surface over the region; undone, it takes the surface
// away and the capture goes back to choosing a region.
class UsingGraphicsFramework : public QUndoCommand
{
public:
    explicit UsingGraphicsFramework(CScreenCapture *capture, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    CScreenCapture *m_pCapture;
};
