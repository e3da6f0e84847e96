/*
 * Undo steps of the screen capture, which act on the scene and on the capture window through plain
 * pointers; both must outlive the commands.
 */
#include "tools/ScreenCaptureCommands.h"

#include "tools/CScreenCapture.h"
#include "tools/CScreenCaptureScene.h"

AddGraphicsItem::AddGraphicsItem(QGraphicsScene *scene, QGraphicsItem *item, QUndoCommand *parent)
    : QUndoCommand(QStringLiteral("Add Graphics Item"), parent)
    , m_pScene(scene)
    , m_pItem(item)
{
}

void AddGraphicsItem::undo()
{
    removeAndDestroyItem(m_pScene, m_pItem);
}

UsingGraphicsFramework::UsingGraphicsFramework(CScreenCapture *capture, QUndoCommand *parent)
    : QUndoCommand(QStringLiteral("Using Graphics Framework"), parent)
    , m_pCapture(capture)
{
}

// QUndoStack::push calls redo at once, so pushing the command is what starts the annotation.
void UsingGraphicsFramework::redo()
{
    m_pCapture->startAnnotation();
}

void UsingGraphicsFramework::undo()
{
    m_pCapture->resetToSelection();
}
