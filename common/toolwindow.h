#pragma once

class QWidget;

// A tool window brought to the user by the key that opens it, the one way
// every such key takes: a window of its own beside its owner (a dialog made
// with a parent would be transient for it, and a window manager minimises
// the owner with it and keeps the two together), back from minimised, shown,
// fitted to the screens by its owner's frame, raised and active. Modal
// dialogs keep their type.
void showToolWindow(QWidget *window);

// Makes a hidden dialog with a parent a window of its own (see above); what
// showToolWindow does first, for owners that keep a tool window's flags.
void makeOwnWindow(QWidget *window);
