// Expert effects: the picture in real perspective, and weather and light built from nothing.
var EXP = T("Expert effects", "Շատ բարդ էֆեկտներ", "Экспертные эффекты");
function expLength(v) { return num("length", 0.2, 6, v || 1.5, "s", 1); }
var WHEN = T("At the start|At the end|Both", "Սկզբում|Վերջում|Երկուսն էլ", "В начале|В конце|И там и там");

// The small 3D world: points [x, y, z] about the frame's middle, z away from the viewer.
function whole(t) { return [0, 0, t.w, 0, t.w, t.h, 0, t.h]; }
function turnY(q, a) { var c = Math.cos(a), s = Math.sin(a); return [q[0] * c + q[2] * s, q[1], -q[0] * s + q[2] * c]; }
function turnX(q, a) { var c = Math.cos(a), s = Math.sin(a); return [q[0], q[1] * c - q[2] * s, q[1] * s + q[2] * c]; }
function lensOf(t) { return 1.6 * t.w; }
function see(q, t) {
    var f = lensOf(t), k = f / Math.max(0.05 * f, f + q[2]);
    return [t.w / 2 + q[0] * k, t.h / 2 + q[1] * k];
}
function flat(list) { var out = []; for (var i = 0; i < list.length; ++i) out.push(list[i][0], list[i][1]); return out; }
function facing(c) {
    var sum = 0;
    for (var i = 0; i < c.length; ++i) { var a = c[i], b = c[(i + 1) % c.length]; sum += a[0] * b[1] - b[0] * a[1]; }
    return sum;
}
function rect3(x0, y0, x1, y1) { return [[x0, y0, 0], [x1, y0, 0], [x1, y1, 0], [x0, y1, 0]]; }
function move3(q, dx, dy, dz) { return [q[0] + dx, q[1] + dy, q[2] + dz]; }

function __project(t, corners) { var out = []; for (var i = 0; i < corners.length; ++i) out.push(see(corners[i], t)); return out; }
function __shadeOf(f, lit) { return rgba(0, 0, 0, Math.min(0.85, f < 0 ? (1 - lit) * 0.55 + 0.35 : (1 - lit) * 0.55)); }

function card(pic, t, o) {
    var ay = o.ay || 0, ax = o.ax || 0, corners = rect3(-t.w / 2, -t.h / 2, t.w / 2, t.h / 2), out = [];
    for (var i = 0; i < 4; ++i) out.push(see(move3(turnX(turnY(corners[i], ay), ax), o.x || 0, o.y || 0, o.z || 0), t));
    var f = facing(out), lit = Math.abs(Math.cos(ay) * Math.cos(ax));
    if (Math.abs(f) < 1) return false;
    pic.quad(whole(t), flat(out), { opacity: o.opacity === undefined ? 1 : o.opacity, from: o.from, shade: __shadeOf(f, lit) });
    return true;
}

// Maps the source rectangle r = [x0, y0, x1, y1] onto 3D corners.
function __panel(pic, t, r, corners, o) {
    var out = __project(t, corners), f = facing(out);
    if (Math.abs(f) < 1) return;
    o = o || {};
    pic.quad([r[0], r[1], r[2], r[1], r[2], r[3], r[0], r[3]], flat(out), { from: o.from, opacity: o.opacity === undefined ? 1 : o.opacity, shade: o.shade || __shadeOf(f, o.lit === undefined ? 1 : o.lit) });
}

function __whenK(t, len, when) {
    // 0 while the picture is still, up to 1 at the far end of a going-in or -out; sign tells which.
    var w = Math.round(when);
    if ((w === 0 || w === 2) && t.s < len) return -(1 - enter(t, len));
    if ((w === 1 || w === 2) && t.len - t.s < len) return 1 - leave(t, len);
    return 0;
}

tool({
    id: "cube", folder: EXP, name: T("Cube", "Խորանարդ", "Куб"),
    about: T("The picture sits on the faces of a box that turns in real perspective: it turns away at the end, turns in at the start, or spins.", "Պատկերը տուփի նիստերին է, որը պտտվում է իրական հեռանկարով՝ վերջում հեռանում է, սկզբում մտնում կամ անընդհատ պտտվում։", "Картинка на гранях коробки, которая поворачивается в настоящей перспективе: уходит в конце, входит в начале или вращается."),
    params: [expLength(1.2), pick("direction", T("Turn away at the end|Turn in at the start|Spin all the time", "Հեռանալ վերջում|Մտնել սկզբում|Պտտվել անընդհատ", "Уйти в конце|Войти в начале|Вращаться всё время"), 0),
             num("speed", -2, 2, 0.25, " /s", 2), num("distance", 0, 200, 60, "pct")],
    frame: function (pic, p, t) {
        var mode = Math.round(p[1]), a, push, faces = 1;
        if (mode === 2) { a = t.s * p[2] * 2 * PI; push = 0.5; faces = 4; }
        else if (mode === 1) { var e = enter(t, p[0]); if (e >= 1) return; a = -(1 - ease.inOut(e)) * PI / 2; push = Math.sin(PI * e); }
        else { var k = 1 - leave(t, p[0]); if (k <= 0) return; a = ease.inOut(k) * PI / 2; push = Math.sin(PI * k); }
        var hw = t.w / 2, hh = t.h / 2, dz = hw + push * p[3] / 100 * t.w;
        pic.clear();
        for (var i = 0; i < faces; ++i) {
            var ai = a + i * PI / 2, c = [[-hw, -hh, -hw], [hw, -hh, -hw], [hw, hh, -hw], [-hw, hh, -hw]], q = [];
            for (var j = 0; j < 4; ++j) q.push(move3(turnY(c[j], ai), 0, 0, dz));
            var out = __project(t, q);
            if (facing(out) > 1) pic.quad(whole(t), flat(out), { shade: __shadeOf(1, Math.abs(Math.cos(ai))) });
        }
    }
});

tool({
    id: "flip3d", folder: EXP, name: T("3D flip", "3D շրջում", "3D-переворот"),
    about: T("The picture turns over in real perspective, with a little swing past the end and light changing on it.", "Պատկերը շրջվում է իրական հեռանկարով՝ մի փոքր անցնելով վերջից, և լույսը փոխվում է դրա վրա։", "Картинка переворачивается в настоящей перспективе, чуть проскакивая конец, и свет на ней меняется."),
    params: [expLength(1), pick("direction", WHEN, 2), pick("direction", T("About the upright line|About the across line", "Ուղղահայաց առանցքով|Հորիզոնական առանցքով", "Вокруг вертикали|Вокруг горизонтали"), 0), num("turns", 0, 3, 0, "x")],
    frame: function (pic, p, t) {
        var k = __whenK(t, p[0], p[1]);
        if (k === 0) return;
        var full = PI / 2 + Math.round(p[3]) * 2 * PI, a = k < 0 ? -(1 - ease.outBack(1 + k)) * full : ease.inBack(k) * full;
        pic.clear();
        card(pic, t, p[2] > 0.5 ? { ax: a } : { ay: a });
    }
});

tool({
    id: "origami", folder: EXP, name: T("Origami fold", "Օրիգամի ծալք", "Оригами"),
    about: T("At the end the picture folds in half like paper, then in half again, and the small square flies away.", "Վերջում պատկերը ծալվում է կիսով՝ թղթի պես, հետո նորից կիսով, և փոքր քառակուսին թռչում է։", "В конце картинка складывается пополам, как бумага, потом ещё раз, и маленький квадрат улетает."),
    params: [expLength(2)],
    frame: function (pic, p, t) {
        var k = 1 - leave(t, p[0]);
        if (k <= 0) return;
        var w = t.w, h = t.h, hw = w / 2, hh = h / 2;
        var f1 = ease.inOut(clamp(k / 0.4, 0, 1)), f2 = ease.inOut(clamp((k - 0.4) / 0.3, 0, 1)), f3 = ease.inCubic(clamp((k - 0.7) / 0.3, 0, 1));
        pic.clear();
        // First fold: the right half turns over the left about the upright middle line.
        __panel(pic, t, [0, 0, hw, f2 > 0 ? hh : h], rect3(-hw, -hh, 0, f2 > 0 ? 0 : hh), {});
        if (f2 > 0) {
            var c = [[-hw, 0, 0], [0, 0, 0], [0, hh, 0], [-hw, hh, 0]], q = [];
            for (var i = 0; i < 4; ++i) q.push(turnX(c[i], f2 * PI));
            __panel(pic, t, [0, hh, hw, h], q, { lit: Math.abs(Math.cos(f2 * PI)) });
        }
        var r = [[0, -hh, 0], [hw, -hh, 0], [hw, hh, 0], [0, hh, 0]], q2 = [];
        for (var j = 0; j < 4; ++j) q2.push(turnY(r[j], -f1 * PI));
        if (f2 <= 0) __panel(pic, t, [hw, 0, w, h], q2, { lit: Math.abs(Math.cos(f1 * PI)), shade: f1 > 0.5 ? "#30ffffff" : undefined });
        else __panel(pic, t, [hw, 0, w, hh], [q2[0], q2[1], [q2[1][0], 0, q2[1][2]], [q2[0][0], 0, q2[0][2]]], { shade: "#30ffffff" });
        if (f3 > 0) pic.transform({ scale: 1 - 0.7 * f3, x: -f3 * w * 0.2, y: -f3 * h * 1.2, rotate: -40 * f3, opacity: 1 - f3 });
    }
});

tool({
    id: "blinds3d", folder: EXP, name: T("3D blinds", "3D շերտավարագույր", "3D-жалюзи"),
    about: T("The picture appears on slats that turn open one after another in perspective.", "Պատկերը հայտնվում է շերտերի վրա, որոնք մեկը մյուսի հետևից բացվում են հեռանկարով։", "Картинка появляется на ламелях, которые одна за другой открываются в перспективе."),
    params: [expLength(1.4), num("stripes", 3, 40, 12), pick("direction", T("Upright slats|Across slats", "Ուղղահայաց շերտեր|Հորիզոնական շերտեր", "Вертикальные ламели|Горизонтальные ламели"), 0)],
    frame: function (pic, p, t) {
        if (t.s >= p[0]) return;
        var n = Math.max(1, Math.round(p[1])), across = p[2] > 0.5;
        pic.clear();
        for (var i = 0; i < n; ++i) {
            var e = ease.outCubic(clamp((t.s - i / n * 0.5 * p[0]) / (0.5 * p[0]), 0, 1));
            if (e <= 0) continue;
            var a = (1 - e) * PI / 2, r, c, m;
            if (across) { var sh = t.h / n; r = [0, i * sh, t.w, (i + 1) * sh]; m = [0, (i + 0.5) * sh - t.h / 2]; c = rect3(-t.w / 2, -sh / 2, t.w / 2, sh / 2); }
            else { var sw = t.w / n; r = [i * sw, 0, (i + 1) * sw, t.h]; m = [(i + 0.5) * sw - t.w / 2, 0]; c = rect3(-sw / 2, -t.h / 2, sw / 2, t.h / 2); }
            var q = [];
            for (var j = 0; j < 4; ++j) q.push(move3(across ? turnX(c[j], a) : turnY(c[j], a), m[0], m[1], 0));
            __panel(pic, t, r, q, { lit: Math.cos(a) });
        }
    }
});

tool({
    id: "layDown", folder: EXP, name: T("Lay down into the distance", "Պառկել դեպի հեռու", "Уход вдаль плашмя"),
    about: T("The picture tips back like a floor and slides away into the distance, or stands up from it.", "Պատկերը հետ է թեքվում հատակի պես և սահում դեպի հեռուն, կամ բարձրանում այնտեղից։", "Картинка откидывается назад, как пол, и уезжает вдаль или поднимается оттуда."),
    params: [expLength(1.4), pick("direction", WHEN, 1), num("angle", 20, 88, 72, "deg")],
    frame: function (pic, p, t) {
        var k = __whenK(t, p[0], p[1]);
        if (k === 0) return;
        var m = k < 0 ? 1 - ease.outCubic(1 + k) : ease.inCubic(k), a = -m * p[2] * PI / 180;
        var c = rect3(-t.w / 2, -t.h, t.w / 2, 0), q = [];
        for (var i = 0; i < 4; ++i) q.push(move3(turnX(c[i], a), 0, t.h / 2, m * lensOf(t) * 2));
        pic.clear();
        __panel(pic, t, [0, 0, t.w, t.h], q, { opacity: 1 - m * m, lit: Math.cos(a) });
    }
});

tool({
    id: "globe", folder: EXP, name: T("Globe", "Գլոբուս", "Глобус"),
    about: T("The picture is wrapped round a turning ball, lit from one side, with a thin glowing air round it.", "Պատկերը փաթաթված է պտտվող գնդի վրա, լուսավորված մի կողմից, շուրջը՝ բարակ շողացող օդ։", "Картинка обёрнута вокруг вращающегося шара, освещённого сбоку, с тонкой светящейся атмосферой."),
    params: [num("size", 10, 100, 70, "pct"), num("speed", -60, 60, 12, " °/s"), num("angle", -60, 60, 15, "deg"), num("dark", 0, 100, 70, "pct")],
    frame: function (pic, p, t) {
        var R = p[0] / 100 * Math.min(t.w, t.h) / 2, cx = t.w / 2, cy = t.h / 2, lons = 24, lats = 12, spin = t.s * p[1] * PI / 180;
        function at(lon, lat) { var q = turnX([R * Math.cos(lat) * Math.sin(lon), -R * Math.sin(lat), -R * Math.cos(lat) * Math.cos(lon)], p[2] * PI / 180); return [cx + q[0], cy + q[1], q[2]]; }
        pic.clear();
        for (var i = 0; i < lons; ++i) {
            for (var j = 0; j < lats; ++j) {
                var l0 = spin + (i / lons - 0.5) * 2 * PI, l1 = spin + ((i + 1) / lons - 0.5) * 2 * PI;
                var b0 = (0.5 - j / lats) * PI, b1 = (0.5 - (j + 1) / lats) * PI;
                var a = at(l0, b0), b = at(l1, b0), c = at(l1, b1), d = at(l0, b1);
                if (a[2] + b[2] + c[2] + d[2] > 0) continue;
                var x0 = i / lons * t.w, x1 = (i + 1) / lons * t.w, y0 = j / lats * t.h, y1 = (j + 1) / lats * t.h;
                pic.quad([x0, y0, x1, y0, x1, y1, x0, y1], [a[0], a[1], b[0], b[1], c[0], c[1], d[0], d[1]], {});
            }
        }
        pic.radial(cx - R * 0.4, cy - R * 0.3, R * 1.6, [0, "#00000000", 0.45, "#00000000", 1, rgba(0, 0, 0, p[3] / 100)], {});
        pic.clipCircle(cx, cy, R, {});
        pic.circle(cx, cy, R * 1.01, { stroke: "#aa7fc8ff", width: 3 * t.u, glow: 10 * t.u });
    }
});

tool({
    id: "cylinder", folder: EXP, name: T("Turning cylinder", "Պտտվող գլան", "Вращающийся цилиндр"),
    about: T("The picture is a label round a turning drum; its back shows through on the inside, darker.", "Պատկերը պիտակ է պտտվող թմբուկի շուրջ, ներսից երևում է նրա հետևը՝ ավելի մութ։", "Картинка — этикетка на вращающемся барабане; изнутри темнее просвечивает её обратная сторона."),
    params: [num("size", 10, 100, 60, "pct"), num("speed", -120, 120, 30, " °/s"), num("angle", -40, 40, 12, "deg")],
    frame: function (pic, p, t) {
        var H = p[0] / 100 * t.h, R = H * t.w / t.h / (2 * PI), n = 36, rot = t.s * p[1] * PI / 180, tilt = p[2] * PI / 180, back = [], front = [];
        for (var i = 0; i < n; ++i) {
            var a0 = rot + i / n * 2 * PI, a1 = rot + (i + 1) / n * 2 * PI, q = [];
            var pts = [[R * Math.sin(a0), -H / 2, -R * Math.cos(a0)], [R * Math.sin(a1), -H / 2, -R * Math.cos(a1)], [R * Math.sin(a1), H / 2, -R * Math.cos(a1)], [R * Math.sin(a0), H / 2, -R * Math.cos(a0)]];
            for (var j = 0; j < 4; ++j) q.push(move3(turnX(pts[j], tilt), 0, 0, R));
            var entry = { r: [i / n * t.w, 0, (i + 1) / n * t.w, t.h], q: q, lit: Math.max(0, Math.cos((a0 + a1) / 2)) };
            (facing(__project(t, q)) > 0 ? front : back).push(entry);
        }
        pic.clear();
        for (var b = 0; b < back.length; ++b) __panel(pic, t, back[b].r, back[b].q, { shade: "#99000000" });
        for (var f = 0; f < front.length; ++f) __panel(pic, t, front[f].r, front[f].q, { lit: front[f].lit });
    }
});

tool({
    id: "disintegrate", folder: EXP, name: T("Turn to dust", "Դառնալ փոշի", "Рассыпаться в пыль"),
    about: T("At the end the picture breaks into tiny pieces that the wind carries away, edge first.", "Վերջում պատկերը փշրվում է մանր կտորների, որոնք քամին տանում է՝ սկսած եզրից։", "В конце картинка рассыпается на крошечные кусочки, которые уносит ветер, начиная с края."),
    params: [expLength(2.2), num("count", 12, 70, 40), pick("wind", T("To the right|To the left|Up", "Դեպի աջ|Դեպի ձախ|Դեպի վեր", "Вправо|Влево|Вверх"), 0)],
    frame: function (pic, p, t) {
        var k = 1 - leave(t, p[0]);
        if (k <= 0) return;
        var cells = __cells(t, p[1]), wind = Math.round(p[2]);
        pic.clear();
        for (var i = 0; i < cells.length; ++i) {
            var c = cells[i], edge = wind === 0 ? 1 - (c.c + 0.5) / c.n : (wind === 1 ? (c.c + 0.5) / c.n : (c.r + 0.5) / c.m);
            var delay = edge * 0.55 + rnd(t.seed, i) * 0.15, e = clamp((k - delay) / 0.3, 0, 1);
            if (e >= 1) continue;
            var d = e * e * (0.5 + rnd(t.seed + 1, i)) * t.w, lift = noise(e * 3 + i, t.seed) * 60 * t.u * e;
            var o = wind === 2 ? { x: lift, y: -d } : { x: wind === 0 ? d : -d, y: lift - e * 40 * t.u };
            o.opacity = 1 - e; o.rotate = e * 200 * (rnd(t.seed + 2, i) - 0.5); o.scale = 1 - 0.6 * e;
            pic.piece(c.pts, o);
        }
    }
});

tool({
    id: "meltDown", folder: EXP, name: T("Melt down", "Հալվել", "Таяние"),
    about: T("At the end the picture runs down in drips, column by column, stretching as it falls.", "Վերջում պատկերը կաթիլներով հոսում է ներքև՝ սյուն առ սյուն, ընկնելիս ձգվելով։", "В конце картинка стекает каплями, столбец за столбцом, растягиваясь при падении."),
    params: [expLength(2), num("count", 10, 240, 120)],
    frame: function (pic, p, t) {
        var k = 1 - leave(t, p[0]);
        if (k <= 0) return;
        var n = Math.max(1, Math.round(p[1])), cw = t.w / n;
        pic.clear();
        for (var i = 0; i < n; ++i) {
            var e = ease.inQuad(clamp((k - rnd(t.seed, i) * 0.5) / 0.5, 0, 1));
            pic.piece([i * cw, 0, (i + 1) * cw + 0.5, 0, (i + 1) * cw + 0.5, t.h, i * cw, t.h], { scaleY: 1 + 1.5 * e, y: e * t.h * 1.3, opacity: 1 - e * e * e });
        }
    }
});

tool({
    id: "videoWall", folder: EXP, name: T("Video wall", "Տեսապատ", "Видеостена"),
    about: T("The camera pulls back from the picture to a wall of screens turned in space, and goes back in at the end.", "Տեսախցիկը հեռանում է պատկերից դեպի տարածության մեջ թեքված էկրանների պատ և վերջում վերադառնում։", "Камера отъезжает от картинки к стене экранов, повёрнутой в пространстве, и в конце въезжает обратно."),
    params: [expLength(1.4), num("count", 3, 7, 5), num("angle", -45, 45, 22, "deg"), num("width", 0, 80, 16, "px")],
    frame: function (pic, p, t) {
        var m = Math.min(ease.inOut(enter(t, p[0])), ease.inOut(leave(t, p[0])));
        if (m <= 0) return;
        var n = Math.max(1, Math.round(p[1])), gap = p[3] * t.u * n, a = m * p[2] * PI / 180, dz = m * lensOf(t) * (n * 1.05 - 1);
        pic.fill("#ff07080a", {});
        for (var i = 0; i < n; ++i) {
            for (var j = 0; j < n; ++j) {
                var ox = (i - (n - 1) / 2) * (t.w + gap), oy = (j - (n - 1) / 2) * (t.h + gap), c = rect3(ox - t.w / 2, oy - t.h / 2, ox + t.w / 2, oy + t.h / 2), q = [];
                for (var k = 0; k < 4; ++k) q.push(move3(turnY(c[k], a), 0, 0, dz));
                __panel(pic, t, [0, 0, t.w, t.h], q, { lit: 1 - 0.3 * rnd(t.seed, i * 7 + j) });
            }
        }
    }
});

tool({
    id: "cardDeal", folder: EXP, name: T("Card deal", "Քարտերի բաժանում", "Раздача карт"),
    about: T("Copies of the picture are dealt in like cards, each landing a little crooked on the pile; the last lands straight.", "Պատկերի պատճենները բաժանվում են քարտերի պես, ամեն մեկը կույտի վրա մի քիչ ծուռ, վերջինը՝ ուղիղ։", "Копии картинки раздаются как карты, каждая ложится на стопку чуть криво, последняя — ровно."),
    params: [expLength(1.8), num("count", 2, 9, 5)],
    frame: function (pic, p, t) {
        if (t.s >= p[0]) return;
        var n = Math.max(1, Math.round(p[1]));
        pic.clear();
        for (var i = 0; i < n; ++i) {
            var e = clamp((t.s - i / n * p[0] * 0.75) / (p[0] * 0.25), 0, 1);
            if (e <= 0) continue;
            var last = i === n - 1, rest = last ? 0 : (rnd(t.seed, i) - 0.5) * 16, s = last ? 1 : 0.9, f = ease.outCubic(e);
            pic.original({ x: (1 - f) * t.w * 0.9, y: (1 - f) * t.h * 0.6, rotate: rest + (1 - f) * 40, scale: s, opacity: Math.min(1, e * 4) });
        }
    }
});

function __dropPoly(x, y, r) {
    var pts = [];
    for (var i = 0; i < 14; ++i) { var a = i / 14 * 2 * PI; pts.push(x + Math.cos(a) * r, y + Math.sin(a) * r * (1 + 0.15 * Math.max(0, Math.sin(a)))); }
    return pts;
}

tool({
    id: "rainOnGlass", folder: EXP, name: T("Rain on glass", "Անձրև ապակու վրա", "Дождь на стекле"),
    about: T("The picture is seen through a wet window: soft behind the glass, sharp and upside down inside each drop, with drops running down.", "Պատկերը երևում է թաց պատուհանի միջով՝ մեղմ ապակու հետևում, պարզ ու գլխիվայր յուրաքանչյուր կաթիլում, և կաթիլները հոսում են։", "Картинка видна через мокрое окно: мягкая за стеклом, резкая и перевёрнутая в каждой капле, капли стекают вниз."),
    params: [num("count", 10, 150, 60), num("size", 4, 60, 16, "px"), num("softness", 0, 40, 10, "px"), num("speed", 0, 3, 1, " /s", 1)],
    frame: function (pic, p, t) {
        pic.transform({ scaleY: -1 });
        pic.store("flip");
        pic.clear();
        pic.original({});
        pic.effect("gaussianBlur", [p[2] * t.u, 0]);
        var n = Math.round(p[0]);
        for (var i = 0; i < n; ++i) {
            var r = p[1] * t.u * (0.5 + rnd(t.seed + 2, i)), x = rnd(t.seed, i) * t.w, y = rnd(t.seed + 1, i) * t.h;
            if (rnd(t.seed + 3, i) < 0.3) y = wrap(y + t.s * p[3] * (60 + 120 * rnd(t.seed + 4, i)) * t.u, t.h, r * 2);
            var s = 2.2 * r / t.h;
            pic.piece(__dropPoly(x, y, r), { from: "flip", scale: s, x: -s * (t.w / 2 - x), y: -s * (t.h / 2 - y) });
            pic.circle(x - r * 0.3, y - r * 0.35, r * 0.18, { fill: "#aaffffff" });
            pic.circle(x, y, r, { stroke: "#40000000", width: 1.2 * t.u });
        }
    }
});

function __bolt(pic, t, seed, x, y, len, angle, width, colour, depth) {
    var pts = [x, y], steps = 8;
    for (var i = 1; i <= steps; ++i) {
        angle += (rnd(seed, i) - 0.5) * 0.9;
        x += Math.sin(angle) * len / steps; y += Math.cos(angle) * len / steps;
        pts.push(x, y);
        if (depth < 2 && rnd(seed + 9, i) < 0.25)
            __bolt(pic, t, seed * 7 + i, x, y, len * 0.4, angle + (rnd(seed + 3, i) - 0.5) * 1.5, width * 0.5, colour, depth + 1);
    }
    pic.poly(pts, { stroke: colour, width: width, close: false, glow: depth === 0 ? width * 3 : 0 });
}

tool({
    id: "lightning", folder: EXP, name: T("Lightning storm", "Կայծակնային փոթորիկ", "Гроза"),
    about: T("The picture darkens into a storm; branching lightning strikes at random and the whole frame flashes.", "Պատկերը մթնում է փոթորկի մեջ, ճյուղավորված կայծակը պատահական հարվածում է, և ամբողջ կադրը բռնկվում է։", "Картинка темнеет в грозу; ветвистые молнии бьют наугад, и весь кадр вспыхивает."),
    params: [num("speed", 0.1, 4, 0.7, " /s", 1), num("dark", 0, 100, 55, "pct"), num("count", 0, 8, 3), colourSetting(1)],
    frame: function (pic, p, t) {
        pic.fill("#ff0a0c18", { opacity: 0.7 * p[1] / 100 });
        var j = step(t, p[0]), ph = __frac(t.s * p[0]);
        if (rnd(t.seed, j) > 0.75 || ph > 0.25) return;
        var fade = 1 - ph / 0.25, n = Math.round(p[2]);
        pic.fill("#ffffffff", { opacity: 0.5 * fade * fade, mode: "screen" });
        for (var i = 0; i < n; ++i)
            __bolt(pic, t, t.seed + j * 17 + i, rnd(t.seed + 5, j * 9 + i) * t.w, 0, t.h * (0.6 + 0.4 * rnd(t.seed + 6, j + i)), 0, 4 * t.u, colourOf(p[3], fade), 0);
    }
});

tool({
    id: "flames", folder: EXP, name: T("Flames", "Բոցեր", "Пламя"),
    about: T("Living fire rises from the bottom of the frame: each tongue is born, sways, cools from yellow to red and dies.", "Կենդանի կրակը բարձրանում է կադրի ներքևից՝ ամեն լեզու ծնվում է, օրորվում, դեղինից կարմիր սառչում և մարում։", "Живой огонь поднимается снизу кадра: каждый язык рождается, колышется, остывает от жёлтого к красному и гаснет."),
    params: [num("height", 5, 100, 35, "pct"), num("count", 20, 400, 160), num("size", 5, 120, 34, "px"), num("softness", 0, 40, 14, "px")],
    frame: function (pic, p, t) {
        var n = Math.round(p[1]);
        pic.store("under");
        pic.clear();
        for (var i = 0; i < n; ++i) {
            var life = 0.6 + 0.8 * rnd(t.seed, i), age = __frac(t.s / life + rnd(t.seed + 1, i));
            var x = rnd(t.seed + 2, i) * t.w + noise(t.s * 2 + i, t.seed) * 30 * t.u * age;
            var y = t.h - age * p[0] / 100 * t.h, r = p[2] * t.u * (1 - age) * (0.6 + 0.6 * rnd(t.seed + 3, i));
            pic.circle(x, y, r, { fill: hsl(55 - 55 * age, 1, 0.55 - 0.25 * age, 0.85 * (1 - age)), mode: "add" });
        }
        pic.effect("gaussianBlur", [p[3] * t.u, 0]);
        pic.store("fire");
        pic.clear();
        pic.stored("under", {});
        pic.stored("fire", { mode: "add" });
    }
});

tool({
    id: "hologram", folder: EXP, name: T("Hologram", "Հոլոգրամ", "Голограмма"),
    about: T("The picture becomes a flickering blue hologram with scan lines, a passing light band and short slips.", "Պատկերը դառնում է թարթող կապույտ հոլոգրամ՝ սկանավորման գծերով, անցնող լույսի շերտով և կարճ սահքերով։", "Картинка становится мерцающей синей голограммой со строками, бегущей полосой света и короткими сбоями."),
    params: [num("amount", 0, 100, 60, "pct"), num("stripes", 2, 12, 4, "px"), num("glow", 0, 100, 50, "pct")],
    frame: function (pic, p, t) {
        var a = p[0] / 100, period = Math.max(2, p[1] * t.u);
        pic.effect("hueSaturation", [0, -100 * a, 0]);
        pic.fill("#ff2fd4ff", { mode: "multiply", opacity: a });
        pic.effect("glow", [p[2] * 2, 20 * t.u, 50, 1, 0]);
        for (var y = 0; y < t.h; y += period) pic.rect(0, y, t.w, period / 2, { fill: rgba(0, 0, 0, 0.35 * a), mode: "multiply" });
        var band = __frac(t.s * 0.4) * t.h * 1.2 - 0.1 * t.h;
        pic.linear(0, band - 40 * t.u, 0, band + 40 * t.u, [0, "#002fd4ff", 0.5, rgba(120, 230, 255, 0.35 * a), 1, "#002fd4ff"], { mode: "add" });
        var i = step(t, 10);
        if (rnd(t.seed, i) < 0.15 * a * 2) {
            var sy = rnd(t.seed + 1, i) * t.h, sh = 20 * t.u + rnd(t.seed + 2, i) * 60 * t.u;
            pic.piece([0, sy, t.w, sy, t.w, sy + sh, 0, sy + sh], { x: (rnd(t.seed + 3, i) - 0.5) * 40 * t.u, shade: "#402fd4ff" });
        }
        pic.opacity(1 - 0.25 * a * rnd(t.seed + 4, step(t, 20)));
    }
});

tool({
    id: "portal", folder: EXP, name: T("Portal", "Պորտալ", "Портал"),
    about: T("A ring of sparks spins open in the middle and the picture swirls out of it.", "Կայծերի օղակը պտտվելով բացվում է մեջտեղում, և պատկերը պտտահողմով դուրս է գալիս դրանից։", "Кольцо искр раскручивается в центре, и картинка вихрем выходит из него."),
    params: [expLength(2), colourSetting(0), num("count", 20, 300, 120)],
    frame: function (pic, p, t) {
        var e = enter(t, p[0]);
        if (e >= 1) return;
        var cx = t.w / 2, cy = t.h / 2, diag = Math.sqrt(t.w * t.w + t.h * t.h) / 2;
        var ring = Math.max(0, ease.outBack(clamp(e / 0.5, 0, 1))) * 0.3 * Math.min(t.w, t.h), open = ease.inCubic(clamp((e - 0.3) / 0.7, 0, 1));
        var r = lerp(ring, diag, open), rgb = __rgbOf(colourOf(p[1]));
        pic.effect("twirl", [(1 - e) * 360, 60, 0, 0]);
        pic.clipCircle(cx, cy, r, { feather: 8 * t.u });
        var n = Math.round(p[2]);
        for (var i = 0; i < n; ++i) {
            var a = i / n * 2 * PI + t.s * (2 + rnd(t.seed, i)), rr = r * (0.95 + 0.12 * rnd(t.seed + 1, i));
            pic.circle(cx + Math.cos(a) * rr, cy + Math.sin(a) * rr, (1.5 + 2.5 * rnd(t.seed + 2, i)) * t.u, { fill: rgba(rgb[0], rgb[1], rgb[2], 1 - open), mode: "add" });
        }
        pic.circle(cx, cy, r, { stroke: rgba(rgb[0], rgb[1], rgb[2], 0.8 * (1 - open)), width: 4 * t.u, glow: 12 * t.u });
    }
});

tool({
    id: "warpSpeed", folder: EXP, name: T("Warp speed", "Գերլուսային արագություն", "Гиперпрыжок"),
    about: T("Stars stretch into streaks rushing past, faster and faster, until the picture arrives with a flash.", "Աստղերը ձգվում են կողքով սլացող գծերի՝ ավելի ու ավելի արագ, մինչև պատկերը հայտնվում է բռնկումով։", "Звёзды вытягиваются в проносящиеся полосы, всё быстрее, пока картинка не появится со вспышкой."),
    params: [expLength(1.8), num("count", 30, 400, 180), colourSetting(1)],
    frame: function (pic, p, t) {
        var e = enter(t, p[0]);
        if (e >= 1) return;
        var cx = t.w / 2, cy = t.h / 2, diag = Math.sqrt(t.w * t.w + t.h * t.h) / 2, rgb = __rgbOf(colourOf(p[2]));
        var arrive = smooth((e - 0.75) / 0.25);
        pic.store("pic");
        pic.fill("#ff000000", {});
        pic.stored("pic", { opacity: arrive, scale: 0.6 + 0.4 * arrive });
        var n = Math.round(p[1]), speed = 0.2 + 3 * e * e;
        for (var i = 0; i < n; ++i) {
            var a = rnd(t.seed, i) * 2 * PI, d = __frac(rnd(t.seed + 1, i) + t.s * speed * (0.5 + rnd(t.seed + 2, i))) * diag;
            var len = (4 + e * e * 300) * t.u * (d / diag + 0.2);
            pic.line(cx + Math.cos(a) * d, cy + Math.sin(a) * d, cx + Math.cos(a) * (d + len), cy + Math.sin(a) * (d + len),
                     { stroke: rgba(rgb[0], rgb[1], rgb[2], (1 - arrive) * Math.min(1, d / diag * 2)), width: 1.5 * t.u });
        }
        if (e > 0.8) pic.fill("#ffffffff", { opacity: Math.sin((e - 0.8) / 0.2 * PI), mode: "screen" });
    }
});

var __COMIC_WORDS = ["", "POW!", "BOOM!", "WOW!", "ZAP!"];

tool({
    id: "comicBook", folder: EXP, name: T("Comic book", "Կոմիքս", "Комикс"),
    about: T("The picture turns into a printed comic: flat bold colours, ink lines, halftone dots and a bursting word.", "Պատկերը դառնում է տպագիր կոմիքս՝ հարթ վառ գույներ, թանաքի գծեր, ռաստրային կետեր և պայթող բառ։", "Картинка превращается в печатный комикс: плоские яркие цвета, чернильные линии, растровые точки и взрывающееся слово."),
    params: [num("amount", 0, 100, 45, "pct"), num("size", 4, 40, 10, "px"), pick("label", T("None|POW!|BOOM!|WOW!|ZAP!", "Առանց|POW!|BOOM!|WOW!|ZAP!", "Нет|POW!|BOOM!|WOW!|ZAP!"), 1), placeSetting(4)],
    frame: function (pic, p, t) {
        var a = p[0] / 100;
        pic.effect("hueSaturation", [0, 40 * a, 0]);
        pic.effect("posterize", [4]);
        pic.store("flat");
        pic.effect("findEdges", [100, 1]);
        pic.store("ink");
        pic.clear();
        pic.stored("flat", {});
        pic.effect("halftone", [p[1] * t.u, 45, a * 100]);
        pic.stored("ink", { mode: "multiply", opacity: 0.8 });
        var word = __COMIC_WORDS[clamp(Math.round(p[2]), 0, 4)];
        if (!word) return;
        var s = Math.max(0, ease.outBack(enter(t, 0.4))) * 90 * t.u, at = placeOf(p[3], t, 3 * s + 30 * t.u, 2 * s + 30 * t.u), pts = [];
        for (var i = 0; i < 24; ++i) {
            var r = (i % 2 ? 1.6 : 2.4) * s * (0.9 + 0.2 * rnd(t.seed, i)), b = i / 24 * 2 * PI;
            pts.push(at[0] + Math.cos(b) * r * 1.3, at[1] + Math.sin(b) * r);
        }
        pic.poly(pts, { fill: "#ffffd400", stroke: "#ff000000", width: 5 * t.u });
        pic.text(word, at[0], at[1], { size: s, fill: "#ffe8202e", outline: "#ff000000", outlineWidth: 4 * t.u, italic: true });
    }
});

tool({
    id: "blackHole", folder: EXP, name: T("Black hole", "Սև խոռոչ", "Чёрная дыра"),
    about: T("At the end a black hole opens in the middle and swallows the picture in a spiral, with a glowing ring round it.", "Վերջում մեջտեղում բացվում է սև խոռոչ և պարույրով կուլ տալիս պատկերը՝ շուրջը շողացող օղակով։", "В конце в центре открывается чёрная дыра и по спирали поглощает картинку, вокруг неё светится кольцо."),
    params: [expLength(2.2), colourSetting(0)],
    frame: function (pic, p, t) {
        var k = 1 - leave(t, p[0]);
        if (k <= 0) return;
        var cx = t.w / 2, cy = t.h / 2, m = Math.min(t.w, t.h), hole = m * 0.12 * Math.sin(PI * Math.min(1, k * 1.2));
        pic.effect("twirl", [k * 540, 80, 0, 0]);
        pic.transform({ scale: Math.max(0, 1 - ease.inCubic(k)), rotate: k * k * 360 });
        pic.circle(cx, cy, hole * 1.4, { stroke: colourOf(p[1], 0.9), width: 6 * t.u, glow: 18 * t.u });
        pic.circle(cx, cy, hole, { fill: "#ff000000" });
    }
});

tool({
    id: "oldTv", folder: EXP, name: T("Old TV on and off", "Հին հեռուստացույցի միացում և անջատում", "Включение и выключение старого ТВ"),
    about: T("Like an old tube set: at the end the picture squeezes to a bright line, then a dot, and fades; at the start it opens the same way.", "Ինչպես հին կինեսկոպային հեռուստացույցը՝ վերջում պատկերը սեղմվում է պայծառ գծի, հետո կետի և մարում, սկզբում նույն կերպ բացվում է։", "Как старый ламповый телевизор: в конце картинка сжимается в яркую линию, потом в точку и гаснет; в начале открывается так же."),
    params: [expLength(0.7), pick("direction", WHEN, 2)],
    frame: function (pic, p, t) {
        var k = Math.abs(__whenK(t, p[0], p[1]));
        if (k === 0) return;
        var sy = Math.max(0.004, 1 - ease.inCubic(clamp(k / 0.5, 0, 1))), sx = Math.max(0.004, 1 - ease.inCubic(clamp((k - 0.5) / 0.3, 0, 1)));
        var fade = 1 - clamp((k - 0.8) / 0.2, 0, 1);
        pic.effect("exposure", [2 * k, 0, 1]);
        pic.transform({ scaleX: sx, scaleY: sy });
        if (k > 0.4) pic.rect(t.w / 2 - t.w * sx / 2, t.h / 2 - 2 * t.u, t.w * sx, 4 * t.u, { fill: rgba(255, 255, 255, fade), glow: 10 * t.u, radius: 2 * t.u });
    }
});
