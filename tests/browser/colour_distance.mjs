// How far apart two colours look: CIEDE2000 between sRGB colours, as a reader with full colour
// vision sees them and as readers with the three common colour-vision deficiencies do (dichromacy
// simulated with the matrices of Machado, Oliveira and Fernandes, 2009, at full severity).

// Linear-light RGB matrices of each simulated vision.
const visions = {
    normal: null,
    protan: [[0.152286, 1.052583, -0.204868], [0.114503, 0.786281, 0.099216], [-0.003882, -0.048116, 1.051998]],
    deutan: [[0.367322, 0.860646, -0.227968], [0.280085, 0.672501, 0.047413], [-0.011820, 0.042940, 0.968881]],
    tritan: [[1.255528, -0.076749, -0.178779], [-0.078411, 0.930809, 0.147602], [0.004733, 0.691367, 0.303900]],
};
export const visionNames = Object.keys(visions);

// [r, g, b] (0 to 255) of a CSS colour as getComputedStyle spells it ("rgb(1, 2, 3)") or "#rrggbb".
export function channels(colour) {
    if (colour.startsWith('#')) return [1, 3, 5].map((at) => Number.parseInt(colour.slice(at, at + 2), 16));
    return colour.match(/[\d.]+/g).slice(0, 3).map(Number);
}

const toLinear = (value) => {
    const c = value / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
};

function lab(linear) {
    const [r, g, b] = linear.map((c) => Math.min(1, Math.max(0, c)));
    const x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / 0.95047;
    const y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / 1.08883;
    const f = (t) => (t > 216 / 24389 ? Math.cbrt(t) : (24389 / 27 * t + 16) / 116);
    return [116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))];
}

// The Lab colour `colour` appears as to a reader with `vision`.
export function seenAs(colour, vision = 'normal') {
    const linear = channels(colour).map(toLinear);
    const matrix = visions[vision];
    return lab(matrix ? matrix.map((row) => row.reduce((sum, weight, at) => sum + weight * linear[at], 0)) : linear);
}

const degrees = (radians) => (radians * 180) / Math.PI;
const radians = (deg) => (deg * Math.PI) / 180;

// CIEDE2000 colour difference of two Lab colours.
export function ciede2000([l1, a1, b1], [l2, a2, b2]) {
    const c1 = Math.hypot(a1, b1);
    const c2 = Math.hypot(a2, b2);
    const meanC = (c1 + c2) / 2;
    const g = 0.5 * (1 - Math.sqrt(meanC ** 7 / (meanC ** 7 + 25 ** 7)));
    const a1p = (1 + g) * a1;
    const a2p = (1 + g) * a2;
    const c1p = Math.hypot(a1p, b1);
    const c2p = Math.hypot(a2p, b2);
    const hue = (a, b) => (a === 0 && b === 0 ? 0 : (degrees(Math.atan2(b, a)) + 360) % 360);
    const h1p = hue(a1p, b1);
    const h2p = hue(a2p, b2);
    const dL = l2 - l1;
    const dC = c2p - c1p;
    let dh = 0;
    if (c1p * c2p !== 0) {
        dh = h2p - h1p;
        if (dh > 180) dh -= 360;
        else if (dh < -180) dh += 360;
    }
    const dH = 2 * Math.sqrt(c1p * c2p) * Math.sin(radians(dh / 2));
    const meanL = (l1 + l2) / 2;
    const meanCp = (c1p + c2p) / 2;
    let meanH = h1p + h2p;
    if (c1p * c2p !== 0) {
        if (Math.abs(h1p - h2p) <= 180) meanH /= 2;
        else meanH = h1p + h2p < 360 ? (meanH + 360) / 2 : (meanH - 360) / 2;
    }
    const t = 1 - 0.17 * Math.cos(radians(meanH - 30)) + 0.24 * Math.cos(radians(2 * meanH))
        + 0.32 * Math.cos(radians(3 * meanH + 6)) - 0.20 * Math.cos(radians(4 * meanH - 63));
    const sL = 1 + (0.015 * (meanL - 50) ** 2) / Math.sqrt(20 + (meanL - 50) ** 2);
    const sC = 1 + 0.045 * meanCp;
    const sH = 1 + 0.015 * meanCp * t;
    const rT = -2 * Math.sqrt(meanCp ** 7 / (meanCp ** 7 + 25 ** 7))
        * Math.sin(radians(60 * Math.exp(-(((meanH - 275) / 25) ** 2))));
    return Math.sqrt((dL / sL) ** 2 + (dC / sC) ** 2 + (dH / sH) ** 2 + rT * (dC / sC) * (dH / sH));
}

// The smallest CIEDE2000 difference of two CSS colours over every vision, and the vision it is seen with.
export function closestLook(first, second) {
    return visionNames
        .map((vision) => ({ vision, difference: ciede2000(seenAs(first, vision), seenAs(second, vision)) }))
        .reduce((least, look) => (look.difference < least.difference ? look : least));
}
