// Nothing to report in this one.
class CGroupList : public CIMEventHandler
{
    void HandleEvent(CIMEvent *event) override;
};
