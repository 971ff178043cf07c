// Keeps the Qt adapter library non-empty while it has no widgets.
