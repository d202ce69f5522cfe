#pragma once

// The state of one command while the frame refreshes its buttons. A target that
// knows the command sets handled; a command nobody handles is disabled, so a
// button whose subsystem is missing shows greyed out rather than disappearing.
struct CCmdUI {
    int id = 0;
    bool handled = false;
    bool enabled = false;
    bool checked = false;

    void enable(bool on = true)
    {
        handled = true;
        enabled = on;
    }
    void setCheck(bool on) { checked = on; }
};

// Something a command can be routed to: a view, a document, a frame or the application.
class CCommandTarget {
public:
    virtual ~CCommandTarget() = default;
    // Returns true when this target handles ui.id, after setting its state.
    virtual bool updateCommand(CCmdUI& ui)
    {
        (void)ui;
        return false;
    }
    // Returns true when the command was handled here.
    virtual bool onCommand(int id)
    {
        (void)id;
        return false;
    }
};
