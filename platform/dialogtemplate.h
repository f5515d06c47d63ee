// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

namespace examora {

enum class ControlKind {
    PushButton,
    DefPushButton,
    Edit,
    Static,
    GroupBox,
    Picture,
    RadioButton,
    ListBox, // a list of lines to read and pick from, wrapped to its width; its owner fills it
};

// Control style flags of a template entry.
namespace cs {
enum : unsigned {
    TabStop = 1u << 0,
    Flat = 1u << 1,
    ReadOnly = 1u << 2,
    MultiLine = 1u << 3,
    AutoHScroll = 1u << 4, // a multi-line edit with it scrolls instead of wrapping
    VScrollBar = 1u << 5,
    NoBorder = 1u << 6, // edits have a border unless told otherwise
    Group = 1u << 7,    // starts a new group (radio groups end before it)
    NoWordWrap = 1u << 8,
    NoPrefix = 1u << 9,
    Center = 1u << 10,
    Right = 1u << 11,
    CenterImage = 1u << 12,
    Border = 1u << 13,   // a static with a frame
    Password = 1u << 14, // an edit that shows dots and takes any character
    Unicode = 1u << 15,  // a one-line edit of any Unicode text, bound to a QString
};
}

// Window style flags of a dialog.
namespace ws {
enum : unsigned {
    SystemMenu = 1u << 0, // close box
    MinimizeBox = 1u << 1,
    AppWindow = 1u << 2, // a task-bar button of its own
};
}

// One control in dialog units; text is UTF-8 (for a picture: the resource path of its image).
struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, cx, cy;
    unsigned style;
};

struct MenuItemTemplate {
    const char* popup; // items with the same popup text go into one menu, in order
    const char* text;
    int command;
};

struct DialogTemplate {
    int id;
    const char* caption;
    const char* fontName;
    int fontPoints;
    int cx, cy;
    unsigned windowStyle;
    std::vector<ControlTemplate> controls; // template order is the tab order
    std::vector<MenuItemTemplate> menu;
};

} // namespace examora
