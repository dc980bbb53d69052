/*
 * Holds the two current devices; while the drawing pointer is null, drawing follows the screen,
 * even when the screen is replaced later.
 */
#include "graphics/backend/backend.h"

namespace kurvo {

namespace {

NullBackend nullBackend;
Backend* screen = &nullBackend;
Backend* drawing = nullptr;  // null: the screen

}  // namespace

Backend& screenBackend() { return *screen; }

Backend& drawingBackend() { return drawing ? *drawing : *screen; }

void setScreenBackend(Backend* backend) { screen = backend ? backend : &nullBackend; }

void setDrawingBackend(Backend* backend) { drawing = backend; }

}  // namespace kurvo
