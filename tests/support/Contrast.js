// How well a text colour reads on its background, as WCAG counts it.
.pragma library

function luminance(c) {
    const channel = v => v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
}

// A colour drawn with its opacity (and `opacity` more) over an opaque background.
function over(c, background, opacity) {
    const a = c.a * (opacity === undefined ? 1 : opacity)
    return Qt.rgba(c.r * a + background.r * (1 - a), c.g * a + background.g * (1 - a),
                   c.b * a + background.b * (1 - a), 1)
}

// The ratio, from 1 to 21.
function ratio(text, background) {
    const a = luminance(over(text, background)), b = luminance(background)
    return (Math.max(a, b) + 0.05) / (Math.min(a, b) + 0.05)
}
