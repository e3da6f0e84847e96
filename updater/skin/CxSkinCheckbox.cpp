/*
 * Adds selection on release to the push button: a check box flips its own state, a radio button
 * selects itself and clears the differently named members of its group, and both then let the
 * button's release handler report the click.
 */
#include "updater/skin/CxSkinCheckbox.h"

#include "updater/skin/CxSkinPanel.h"

#include <vector>

void CxSkinCheckbox::OnLButtonUp(UINT flags, int x, int y)
{
    if (insideClient(x, y))
        SetCheck(!GetCheck(), true);
    CxSkinButton2::OnLButtonUp(flags, x, y);
}

void CxSkinRadioButton::OnLButtonDown(UINT flags, int x, int y)
{
    if (!m_repeatClick && IsSelected())
        return;
    CxSkinButton2::OnLButtonDown(flags, x, y);
}

void CxSkinRadioButton::OnLButtonUp(UINT flags, int x, int y)
{
    if (!m_repeatClick && IsSelected())
        return;
    // Selects before the base call, so the listener finds the new choice. That call goes past
    // CxSkinCheckbox, whose toggle would clear the selection just made.
    if (insideClient(x, y) && !IsSelected())
        SelectInGroup(true);
    CxSkinButton2::OnLButtonUp(flags, x, y);
}

namespace {

void collectMembers(CLayerWnd *scope, const QString &group, std::vector<CxSkinRadioButton *> &out)
{
    for (int i = 0; i < scope->GetChildCount(); ++i) {
        CLayerWnd *child = scope->GetChildAt(i);
        // Panels are searched at any depth; other containers are not entered.
        if (dynamic_cast<CxSkinPanel *>(child)) {
            collectMembers(child, group, out);
            continue;
        }
        auto *radio = dynamic_cast<CxSkinRadioButton *>(child);
        if (radio && radio->GetGroupName() == group)
            out.push_back(radio);
    }
}

} // namespace

void CxSkinRadioButton::SelectInGroup(bool redraw)
{
    CLayerWnd *scope = FindHandlerOwner(this);
    if (!scope)
        return;
    std::vector<CxSkinRadioButton *> members;
    collectMembers(scope, m_groupName, members);
    // Members are told apart by name: all that share this one's are chosen together.
    for (CxSkinRadioButton *member : members)
        member->SetCheck(member->GetName() == m_ctrlName, redraw);
}
