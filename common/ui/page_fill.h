#pragma once

class QWidget;

// Makes `content` fill its parent widget (a page of a tab control) and follow every resize of
// it. A page's size is what the tab control leaves below its tab bar, which depends on the font
// and style: content sized from the tab control's own height would reach under the page's
// bottom edge, its last row and horizontal scroll bar cut off. The parent must have no layout of
// its own yet and hold only this content.
void fillPage(QWidget *content);
