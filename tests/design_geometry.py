"""Where the main window draws its controls, for the harnesses that click them from outside.

The window lays its design (1024 x 765, the status bar along the bottom edge) out at one
uniform scale: the largest that fits the client area, centred above the status bar; a client
area short of the design by no more than the empty band under the buttons keeps it at its
own size at the top-left. This is that rule as the window applies it, so that a harness can
click where the controls are drawn on any screen.
"""
import math

DESIGN_WIDTH, DESIGN_HEIGHT, STATUS_BAR_HEIGHT = 1024, 765, 22
CONTENT_BOTTOM = 682 + 32  # the Start and Continue buttons' lower edge

# Designed rectangles, left, top, width, height, in the screen's own designed coordinates.
_GROUP = (10, 504)  # gbQuestions
_SCALE = (_GROUP[0] + 368, _GROUP[1] + 72)  # paScale
CONTROLS = {
    "bbStart": (896, 682, 108, 32),
    "bbFinish": (398, 682, 222, 32),
    "BtnExit": (528, 408, 145, 33),
    "BtnEnter": (272, 408, 145, 33),
    "GroupBoxUser": (303, 208, 338, 73),
    "EditPassword": (303 + 16, 296 + 28, 305, 28),  # the surname in subject entry
    "gbSex": (303, 120, 338, 73),
    "GroupBoxPasswrd": (303, 296, 338, 73),
    "EditUser": (303 + 16, 208 + 28, 305, 28),
    "EditPassword": (303 + 16, 296 + 28, 305, 28),
    # The date field's text, clear of its calendar button.
    "ceDateBurn": (303 + 179, 120 + 30, 137 - 24, 28),
    "meLeft": (_GROUP[0] + 24, _GROUP[1] + 28, 329, 114),
    "background": (300, 480, 1, 1),  # bare window between the test screen's boxes
}
for _n in range(5):
    CONTROLS[f"ScaleButton{_n + 1}"] = (_SCALE[0] + 5 + 55 * _n, _SCALE[1] + 12, 40, 36)


def _round(value):
    return int(math.floor(value + 0.5))


def scale(client_width, client_height):
    """The factor and the offset (x, y) of the design in a client area."""
    w, h = max(client_width, 0), max(client_height, 0)
    factor = min(w / DESIGN_WIDTH, h / DESIGN_HEIGHT)
    if factor < 1.0:
        factor = min(1.0, w / DESIGN_WIDTH, h / (CONTENT_BOTTOM + STATUS_BAR_HEIGHT))
    factor = max(factor, 1.0 / 4096)
    width = _round(DESIGN_WIDTH * factor)
    height = _round((DESIGN_HEIGHT - STATUS_BAR_HEIGHT) * factor)
    above = client_height - _round(STATUS_BAR_HEIGHT * factor)
    return factor, max(0, (client_width - width) // 2), max(0, (above - height) // 2)


def rect(name, client_width, client_height):
    """Where a control is drawn: left, top, width, height in client coordinates."""
    factor, ox, oy = scale(client_width, client_height)
    x, y, w, h = CONTROLS[name]
    left, top = _round(x * factor), _round(y * factor)
    return (ox + left, oy + top, _round((x + w) * factor) - left, _round((y + h) * factor) - top)


def centre(name, client_width, client_height):
    x, y, w, h = rect(name, client_width, client_height)
    return x + w // 2, y + h // 2
