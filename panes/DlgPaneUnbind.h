// A pane's hold on the node it shows for one Enable: the node and the loaded
// flag are cleared on every way out of a disable, and of an enable that
// failed (Keep marks the enable done).
#pragma once

template <class Node>
class DlgPaneUnbind {
public:
    DlgPaneUnbind(Node*& rNode, bool& rLoaded) noexcept : rNodeRef(rNode), rLoadedRef(rLoaded) {}
    ~DlgPaneUnbind()
    {
        if (!bKept) {
            rNodeRef = nullptr;
            rLoadedRef = false;
        }
    }
    DlgPaneUnbind(const DlgPaneUnbind&) = delete;
    DlgPaneUnbind& operator=(const DlgPaneUnbind&) = delete;
    void Keep() noexcept { bKept = true; }

private:
    Node*& rNodeRef;
    bool& rLoadedRef;
    bool bKept = false;
};
