// Casts to event classes, the checked form and casts to other classes.
void CContactsList::HandleEvent(CIMEvent *event)
{
    auto *removed = static_cast<CIMRemovedEvent *>(event);
    const auto *error = static_cast<
        const CIMCmdErrorEvent *>(event);
    auto &base = static_cast<CIMBaseEvent &>(*event);
    auto *blocked = reinterpret_cast<CIMBlockedEvent*>(event);
    auto *other = static_cast<CNotAnEvent *>(m_parent);
    auto *checked = eventAs<CIMRemovedEvent>(event);
    auto *dynamic = dynamic_cast<CIMBlockedEvent *>(event);
    auto *up = static_cast<CIMEvent *>(removed);
}
