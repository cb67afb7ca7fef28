// The control's editing commands on screen: clipboard with formats, the format painter,
// dragging row and column borders, resizing and selecting floating pictures, hyperlinks.
