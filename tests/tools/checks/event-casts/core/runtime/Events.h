// A small core: a base, two classes under one number, an event of another branch.
class CIMEvent
{
public:
    virtual ~CIMEvent();
};
class CIMBaseEvent : public CIMEvent
{
};
class KXCORE2_EXPORT CIMRemovedEvent : public CIMBaseEvent
{
};
class KXCORE2_EXPORT CIMBlockedEvent : public CIMBaseEvent, public CIMOrgAnswerParam
{
};
class CIMCmdErrorEvent : public CIMEvent
{
};
class CNotAnEvent : public QObject
{
};
