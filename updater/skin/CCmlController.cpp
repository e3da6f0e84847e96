/*
 * Builds controls from markup files. The controller makes a parser and hands it itself; LoadWindow
 * and LoadFrame start a parse, and the element methods below are the interface through which
 * elements are created, given attributes, completed and told that loading is over.
 * CreateCmlElement maps a markup name to its element class. The resource dictionary has to load
 * first: without it the parser is dropped and both load methods fail at once.
 */
#include "updater/skin/CCmlController.h"

#include "updater/skin/CCmlButton.h"
#include "updater/skin/CCmlCanvas.h"
#include "updater/skin/CCmlCheckbox.h"
#include "updater/skin/CCmlComboBox.h"
#include "updater/skin/CCmlEmbed.h"
#include "updater/skin/CCmlListBox.h"
#include "updater/skin/CCmlListCtrl2.h"
#include "updater/skin/CCmlMenu.h"
#include "updater/skin/CCmlObject.h"
#include "updater/skin/CCmlPanelVS.h"
#include "updater/skin/CCmlShape.h"
#include "updater/skin/CCmlSlider.h"
#include "updater/skin/CCmlStatic.h"
#include "updater/skin/CCmlTab.h"
#include "updater/skin/CCmlTextbox.h"
#include "updater/skin/CCmlWindow.h"
#include "updater/skin/CXmlObject.h"
#include "updater/skin/CxSkinControlsException.h"
#include "updater/skin/CxSkinObject.h"
#include "updater/skin/SkinHooks.h"

#include <QFileInfo>

#include <new>

ICmlController *CreateCmlController()
{
    // The dictionary's place also decides the base folder: if it is found as
    // /skins/a/DesignDictResource.cml, the base path is "/skins/a/". The slash is added because
    // absolutePath ends in one only for a root folder.
    const QString resources = GetSkinFilePath(QStringLiteral("DesignDictResource.cml"));
    QString folder = QFileInfo(resources).absolutePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Null only when memory runs out. A controller whose dictionary did not load is still
    // returned, and its load methods then report failure.
    return new (std::nothrow) CCmlController(folder, resources);
}

CCmlController::CCmlController(const QString &skinFolder, const QString &resourcePath)
{
    // The parser receives a controller that is still being constructed. It is released in the
    // destructor, so it is not kept here beyond the controller's life.
    m_parser = CreateCmlParser(this);
    if (!m_parser)
        return;
    m_parser->SetBasePath(skinFolder);
    if (!m_parser->LoadResources(resourcePath)) {
        qWarning("markup: the resource dictionary \"%s\" does not load; no window can be built",
            qPrintable(resourcePath));
        m_parser->Release();
        // The null pointer is the mark that LoadWindow and LoadFrame test, and it keeps the
        // destructor from releasing the parser twice.
        m_parser = nullptr;
    }
}

CCmlController::~CCmlController()
{
    if (m_parser)
        m_parser->Release();
}

int CCmlController::LoadWindow(const QString &path, IxSkinObject *owner, const SkinRect *rect)
{
    // A null owner, or one that is not a CxSkinObject, ends here with 0, as its type name is
    // needed to choose the element.
    auto *object = dynamic_cast<CxSkinObject *>(owner);
    if (!m_parser || !object)
        return 0;
    // The owner exists already, so it gets an element laid over it rather than a new control: a
    // window for a dialog, a menu for a skin menu and a canvas for any other type.
    const QString type = object->GetTypeName();
    ICmlObject *top = nullptr;
    if (type == QLatin1String("Dialog"))
        top = CreateCmlWindow(owner);
    else if (type == QLatin1String("SkinMenu"))
        top = CCmlMenu::CreateOver(owner);
    else
        top = CCmlCanvas::CreateOver(owner);
    if (!top)
        return 0;
    ICmlObject *built = nullptr;
    try {
        built = m_parser->Parse(path, top, rect);
    } catch (const CxSkinControlsException &e) {
        // One skin file that does not load must not end the program.
        qWarning("markup: \"%s\" failed to load: %s", qPrintable(path), e.what());
        built = nullptr;
    }
    // A failed parse hands nothing back, so the element made above is still to be released here.
    if (!built) {
        top->Release();
        return 0;
    }
    // On success Parse returns top itself, and this one Release is enough; a second would release
    // the same element twice. If a different element comes back, both are released and the load
    // counts as failed.
    built->Release();
    if (built != top) {
        top->Release();
        return 0;
    }
    return 1;
}

IxSkinObject *CCmlController::LoadFrame(
    const QString &path, ICmlObject *parent, const SkinRect *rect)
{
    if (!m_parser || !parent)
        return nullptr;
    ICmlObject *root = nullptr;
    try {
        root = m_parser->Parse(path, parent, rect);
    } catch (const CxSkinControlsException &e) {
        qWarning("markup: \"%s\" failed to load: %s", qPrintable(path), e.what());
        root = nullptr;
    }
    // Getting the parent back means that the file made no element of its own. The parent is the
    // caller's and is not released here.
    if (!root || root == parent)
        return nullptr;
    // Read before the Release, because root must not be used after it.
    IxSkinObject *skin = root->GetSkinObject();
    root->Release();
    return skin;
}

ICmlObject *CCmlController::CreateElement(const QString &name, ICmlObject *parent)
{
    ICmlObject *object = CreateCmlElement(name);
    if (!object)
        return nullptr;
    // CreateCmlElement has already run CreateSkinControl, so the id and the parent reach an
    // element that has its control, if it makes one and memory allowed it.
    object->SetId(CCmlObject::NextControlId());
    object->SetParent(parent);
    return object;
}

int CCmlController::SetAttribute(ICmlObject *object, const QString &name, const QString &value)
{
    return object ? object->SetAttribute(name, value) : 0;
}

int CCmlController::CreateControl(ICmlObject *object)
{
    return object ? object->Create() : 0;
}

void CCmlController::EndParse(ICmlObject *root)
{
    // Only the root is told; passing the news on to its children is not done here.
    if (root)
        root->OnLoaded();
}

IXmlObject *CCmlController::CreateXmlObject(const QString &)
{
    // The leading :: is needed, as the member of the same name would otherwise hide the free
    // function. The name passed in is not used.
    return ::CreateXmlObject();
}

namespace {

template <class Element> ICmlObject *make()
{
    // CreateSkinControl is called after construction because a virtual call inside a base
    // constructor would not reach the element's own override. The element is returned even if its
    // control could not be made.
    auto *element = new (std::nothrow) Element();
    if (element)
        element->CreateSkinControl();
    return element;
}

} // namespace

// Finds the element class for a markup name and makes one element, or returns null for an empty or
// unknown name. Case counts, so "button" is unknown. Some names share a class: "Canvas" and
// "Panel" give the same element, as do "Image" and "TextBlock". A new element needs a row in this
// table, and its class needs a default constructor and CreateSkinControl for make to compile.
ICmlObject *CreateCmlElement(const QString &name)
{
    using Factory = ICmlObject *(*)();
    // Searched in order, names compared exactly.
    static const std::pair<const char *, Factory> table[] = {
        { "Button", &make<CCmlButton> },
        { "Canvas", &make<CCmlCanvas> },
        { "Panel", &make<CCmlCanvas> },
        { "CheckBox", &make<CCmlCheckbox> },
        { "Image", &make<CCmlStatic> },
        { "TextBlock", &make<CCmlStatic> },
        { "RadioButton", &make<CCmlRadioButton> },
        { "Slider", &make<CCmlSlider> },
        { "Embed", &make<CCmlEmbed> },
        { "RepeatButton", &make<CCmlRepeatButton> },
        { "TextBox", &make<CCmlTextbox> },
        { "SkinMenu", &make<CCmlMenu> },
        { "SkinMenuItem", &make<CCmlMenuItem> },
        { "Tab", &make<CCmlTab> },
        { "TabItem", &make<CCmlTabItem> },
        { "Shape", &make<CCmlShape> },
        { "PanelVS", &make<CCmlPanelVS> },
        { "ListBox", &make<CCmlListBox> },
        { "ListBoxItem", &make<CCmlListBoxItem> },
        { "ComboBox", &make<CCmlComboBox> },
        { "ComboBoxItem", &make<CCmlComboBoxItem> },
        { "ListCtrlItem", &make<CCmlListCtrlItem> },
        { "ListCtrl", &make<CCmlListCtrl> },
        { "ListCtrl2", &make<CCmlListCtrl2> },
        { "GroupListCtrl", &make<CCmlGroupListCtrl> },
    };
    if (name.isEmpty())
        return nullptr;
    for (const auto &row : table) {
        if (name == QLatin1String(row.first))
            return row.second();
    }
    return nullptr;
}
