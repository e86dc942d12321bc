#!/usr/bin/python3
"""Writes the interface icons (24 x 24 line icons, light strokes on transparent).

The .svg files next to this script are committed; run it only to change them.
Qt's SVG renderer reads them, so keep to SVG Tiny: presentation attributes,
paths, circles and rects (arcs are avoided where a shape must be reliable).
"""
import os

W = "#FFFFFF"
A = "#06aebe"   # accent: the first brand colour
HEAD = '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">\n'


def g(body, stroke=W, width="2", fill="none"):
    return (HEAD + '<g fill="%s" stroke="%s" stroke-width="%s" stroke-linecap="round" '
            'stroke-linejoin="round">\n%s\n</g>\n</svg>\n' % (fill, stroke, width, body.strip()))


icons = {}
# item kinds of the contents tree (drawn at 13 x 13, so bold and simple)
icons["vid"] = g('<rect x="2" y="4" width="20" height="16" rx="3"/>\n<path d="M10 8.5v7l6-3.5z" fill="%s"/>' % W)
icons["aud"] = g('<path d="M9 18V5l11-2v13"/>\n<circle cx="6" cy="18" r="3" fill="%s"/>\n'
                 '<circle cx="17" cy="16" r="3" fill="%s"/>' % (W, W))
icons["exm"] = g('<rect x="4" y="2" width="16" height="20" rx="2"/>\n'
                 '<path d="M8 8l1.5 1.5L12 7M8 15l1.5 1.5L12 14M14.5 8.5H17M14.5 15.5H17"/>')
# captions on and off (the control bar's CC button)
icons["cc"] = g('<rect x="2" y="5" width="20" height="14" rx="2"/>\n<path d="M10.5 9.5H7.5v5h3M16.5 9.5h-3v5h3"/>')
icons["txt"] = g('<path d="M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z"/>\n'
                 '<path d="M14 2v6h6M8 13h8M8 17h8M8 9h2"/>')
icons["dls"] = g('<path d="M14 2H6a2 2 0 0 0-2 2v16a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2V8z"/>\n'
                 '<path d="M14 2v6h6M12 11v7M9 15l3 3 3-3"/>')
# chevrons point down: the drop-down list shows arrow_b as its down arrow, and
# the contents tree turns the picture by 180 degrees for its second state
icons["arrow"] = g('<path d="M5 9l7 7 7-7"/>', width="2.5")
icons["arrow_b"] = g('<path d="M5 9l7 7 7-7"/>', stroke="#444444", width="2.5")
icons["a1l"] = g('<path d="M20 12H4M10 6l-6 6 6 6"/>')
icons["a1r"] = g('<path d="M4 12h16M14 6l6 6-6 6"/>')
# side panel toggles: the panel sits right of the player, or below it when narrow
icons["side"] = g('<rect x="2" y="4" width="20" height="16" rx="2"/>\n<path d="M15 4v16"/>')
icons["side_on"] = g('<rect x="2" y="4" width="20" height="16" rx="2"/>\n'
                     '<path d="M15 4h5a2 2 0 0 1 2 2v12a2 2 0 0 1-2 2h-5z" fill="%s" stroke="%s"/>' % (A, A))
icons["side_on_v"] = g('<rect x="2" y="4" width="20" height="16" rx="2"/>\n'
                       '<path d="M2 14h20v4a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2z" fill="%s" stroke="%s"/>' % (A, A))
icons["pin"] = g('<path d="M9 3h6M10 3v6l-3 4h10l-3-4V3M12 13v8"/>')
icons["pin_on"] = g('<path d="M10 3v6l-3 4h10l-3-4V3z" fill="%s"/>\n<path d="M9 3h6M12 13v8"/>' % A, stroke=A)
# window buttons
icons["min"] = g('<path d="M5 12h14"/>')
icons["max"] = g('<rect x="4" y="4" width="16" height="16" rx="2"/>')
icons["norm"] = g('<rect x="3" y="8" width="13" height="13" rx="2"/>\n'
                  '<path d="M8 8V5a2 2 0 0 1 2-2h9a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2h-3"/>')
icons["full"] = g('<path d="M3 9V3h6M15 3h6v6M21 15v6h-6M9 21H3v-6"/>')
icons["close"] = g('<path d="M5 5l14 14M19 5L5 19"/>')
# playback
PLAY = '<path d="M7 4v16l13-8z" fill="%s"/>'
PAUSE = '<path d="M7 4h3v16H7zM14 4h3v16h-3z" fill="%s"/>'
icons["play"] = g(PLAY % W)
icons["next"] = g('<path d="M5 5v14l10-7z" fill="%s"/>\n<path d="M19 5v14"/>' % W)
icons["prev"] = g('<path d="M19 5v14L9 12z" fill="%s"/>\n<path d="M5 5v14"/>' % W)
icons["pause"] = g(PAUSE % W)
icons["play_on"] = g(PLAY % A, stroke=A)
icons["pause_on"] = g(PAUSE % A, stroke=A)
# The volume control replaces the text "opacity: 1;" (the inner wave, shown from
# 0 to 50) and "opacity: 0;" (the outer wave, shown from 50 to 100) with the
# level; no other text of this file may contain either.
icons["volume"] = g('<path d="M3 9h4l5-5v16l-5-5H3z" fill="%s"/>\n'
                    '<path style="opacity: 1;" d="M15.5 8c2.3 2.3 2.3 5.7 0 8"/>\n'
                    '<path style="opacity: 0;" d="M18.5 5c3.9 3.9 3.9 10.1 0 14"/>' % W)
# side panel headers
icons["search"] = g('<circle cx="10.5" cy="10.5" r="6.5"/>\n<path d="M15.5 15.5L21 21"/>')
icons["download"] = g('<path d="M12 3v12M7 10l5 5 5-5M4 17v2a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-2"/>')
icons["setting"] = g(
    '<circle cx="12" cy="12" r="3"/>\n'
    '<path d="M19.4 15a1.7 1.7 0 0 0 .3 1.8l.1.1a2 2 0 1 1-2.8 2.8l-.1-.1a1.7 1.7 0 0 0-1.8-.3 1.7 1.7 0 0 0-1 '
    '1.5V21a2 2 0 1 1-4 0v-.1a1.7 1.7 0 0 0-1.1-1.5 1.7 1.7 0 0 0-1.8.3l-.1.1a2 2 0 1 1-2.8-2.8l.1-.1a1.7 1.7 0 '
    '0 0 .3-1.8 1.7 1.7 0 0 0-1.5-1H3a2 2 0 1 1 0-4h.1a1.7 1.7 0 0 0 1.5-1.1 1.7 1.7 0 0 0-.3-1.8l-.1-.1a2 2 0 1 '
    '1 2.8-2.8l.1.1a1.7 1.7 0 0 0 1.8.3H9a1.7 1.7 0 0 0 1-1.5V3a2 2 0 1 1 4 0v.1a1.7 1.7 0 0 0 1 1.5 1.7 1.7 0 0 '
    '0 1.8-.3l.1-.1a2 2 0 1 1 2.8 2.8l-.1.1a1.7 1.7 0 0 0-.3 1.8V9a1.7 1.7 0 0 0 1.5 1H21a2 2 0 1 1 0 4h-.1a1.7 '
    '1.7 0 0 0-1.5 1z"/>', width="1.6")
icons["help"] = g('<circle cx="12" cy="12" r="9.5"/>\n<path d="M9.2 9.2a2.9 2.9 0 0 1 5.6 1c0 1.9-2.8 2.6-2.8 4.3"/>\n'
                  '<circle cx="12" cy="17.6" r="0.6" fill="%s"/>' % W)
icons["refresh"] = g('<path d="M20 12a8 8 0 1 1-2.3-5.7"/>\n<path d="M20 4v5h-5"/>')
# errors: the error picture, and the same picture in yellow for warnings
ERR = ('<circle cx="12" cy="12" r="10" fill="%s" stroke="none"/>\n<path d="M12 6.5v7" stroke="%s" stroke-width="2.6"/>\n'
       '<circle cx="12" cy="17.3" r="1.5" fill="%s" stroke="none"/>')
icons["error"] = g(ERR % ("#f50873", W, W))
icons["errory"] = g(ERR % ("#fec816", "#222222", "#222222"))
# size grip: three diagonal strokes in the lower right corner
icons["grip"] = g('<path d="M21 9L9 21M21 14l-7 7M21 19l-2 2"/>', stroke="#AAAAAA", width="1.6")

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, text in icons.items():
        with open(os.path.join(here, name + ".svg"), "w") as f:
            f.write(text)
