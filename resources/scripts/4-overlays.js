// Overlays and weather: things drawn over the picture, from snow to a camera's viewfinder.
function flakes(t, n, seed, fn) {
    for (var i = 0; i < n; ++i) fn(i, rnd(seed, i), rnd(seed + 1, i), rnd(seed + 2, i), rnd(seed + 3, i));
}
function wrap(v, size, margin) {
    var span = size + 2 * margin;
    var r = (v + margin) % span;
    if (r < 0) r += span;
    return r - margin;
}
function __clock(seconds) {
    var s = Math.floor(Math.max(0, seconds));
    return pad(Math.floor(s / 3600), 2) + ":" + pad(Math.floor(s / 60) % 60, 2) + ":" + pad(s % 60, 2);
}

tool({
    id: "snow", folder: FOLDER.overlay, name: T("Snow", "Ձյուն", "Снег"),
    about: T("Snowflakes fall softly over the picture, near ones bigger and faster.", "Ձյան փաթիլները մեղմ թափվում են պատկերի վրա, մոտիկները՝ ավելի մեծ ու արագ։", "Снежинки мягко падают на картинку, ближние крупнее и быстрее."),
    params: [num("count", 10, 600, 160), num("size", 1, 12, 4, "px", 1), num("wind", -100, 100, 15, "pct"), num("speed", 0.2, 3, 1, "x", 1)],
    frame: function (pic, p, t) {
        var u = t.u;
        flakes(t, Math.round(p[0]), t.seed, function (i, a, b, c, d) {
            var depth = 0.35 + 0.65 * c;
            var fall = (40 + 60 * depth) * p[3] * u;
            var y = wrap(b * t.h + t.s * fall, t.h, 20 * u);
            var x = wrap(a * t.w + t.s * p[2] * 0.6 * u * depth + Math.sin(t.s * (0.6 + d) + i) * 14 * u, t.w, 20 * u);
            var o = { fill: rgba(255, 255, 255, 0.55 + 0.4 * depth) };
            if (depth > 0.8) o.glow = 2 * u;
            pic.circle(x, y, p[1] * u * depth, o);
        });
    }
});

tool({
    id: "rain", folder: FOLDER.overlay, name: T("Rain", "Անձրև", "Дождь"),
    about: T("Streaks of rain slant down over a slightly darker picture.", "Անձրևի շիթերը թեք իջնում են մի փոքր մթնած պատկերի վրա։", "Косые струи дождя над чуть потемневшей картинкой."),
    params: [num("count", 20, 800, 260), num("wind", -100, 100, 20, "pct"), num("dark", 0, 100, 25, "pct"), num("speed", 0.3, 3, 1, "x", 1)],
    frame: function (pic, p, t) {
        var u = t.u;
        pic.fill("#ff101820", { opacity: 0.6 * p[2] / 100 });
        flakes(t, Math.round(p[0]), t.seed, function (i, a, b, c, d) {
            var depth = 0.3 + 0.7 * c, len = (18 + 40 * depth) * u, slant = p[1] / 100 * 0.5;
            var y = wrap(b * t.h + t.s * (700 + 900 * depth) * p[3] * u, t.h, len + 10 * u);
            var x = wrap(a * t.w + y * slant, t.w, 40 * u);
            pic.line(x, y, x + slant * len, y + len, { stroke: rgba(200, 215, 235, 0.25 + 0.4 * depth), width: (0.8 + 1.2 * depth) * u });
        });
    }
});

tool({
    id: "bubbles", folder: FOLDER.overlay, name: T("Bubbles", "Պղպջակներ", "Пузыри"),
    about: T("Clear bubbles rise and sway up the picture.", "Թափանցիկ պղպջակները օրորվելով բարձրանում են պատկերի վրայով։", "Прозрачные пузыри, покачиваясь, поднимаются по картинке."),
    params: [num("count", 5, 200, 40), num("size", 4, 80, 22, "px"), num("speed", 0.2, 3, 1, "x", 1)],
    frame: function (pic, p, t) {
        var u = t.u;
        flakes(t, Math.round(p[0]), t.seed, function (i, a, b, c, d) {
            var r = p[1] * u * (0.45 + 0.55 * c);
            var y = wrap(b * t.h - t.s * (50 + 80 * c) * p[2] * u, t.h, r + 4 * u);
            var x = a * t.w + Math.sin(t.s * (1 + d) + i) * 18 * u;
            pic.circle(x, y, r, { fill: "#14ffffff", stroke: "#99ffffff", width: 1.5 * u });
            pic.circle(x - r * 0.35, y - r * 0.35, r * 0.22, { fill: "#aaffffff" });
        });
    }
});

tool({
    id: "confetti", folder: FOLDER.overlay, name: T("Confetti", "Կոնֆետի", "Конфетти"),
    about: T("Bright paper pieces tumble down for a celebration.", "Վառ թղթի կտորները պտտվելով թափվում են՝ տոնի համար։", "Яркие кусочки бумаги кувыркаясь падают в честь праздника."),
    params: [num("count", 10, 500, 140), num("size", 2, 30, 9, "px"), num("speed", 0.2, 3, 1, "x", 1)],
    frame: function (pic, p, t) {
        var u = t.u;
        flakes(t, Math.round(p[0]), t.seed, function (i, a, b, c, d) {
            var s = p[1] * u * (0.6 + 0.6 * c);
            var y = wrap(b * t.h + t.s * (120 + 160 * c) * p[2] * u, t.h, 2 * s);
            var x = wrap(a * t.w + Math.sin(t.s * (1 + 2 * d) + i) * 30 * u, t.w, 2 * s);
            var ang = t.s * (2 + 4 * d) + i, flip = Math.cos(t.s * (3 + 5 * c) + i);
            var ca = Math.cos(ang), sa = Math.sin(ang), hw = s * 0.5 * flip, hh = s * 0.3;
            pic.poly([x - ca * hw + sa * hh, y - sa * hw - ca * hh, x + ca * hw + sa * hh, y + sa * hw - ca * hh,
                      x + ca * hw - sa * hh, y + sa * hw + ca * hh, x - ca * hw - sa * hh, y - sa * hw + ca * hh],
                     { fill: colourOf(Math.floor(d * 8)) });
        });
    }
});

function __star(pic, x, y, r, colour, u) {
    pic.line(x - r, y, x + r, y, { stroke: colour, width: Math.max(1, r * 0.12), glow: 3 * u });
    pic.line(x, y - r, x, y + r, { stroke: colour, width: Math.max(1, r * 0.12) });
    pic.circle(x, y, r * 0.18, { fill: colour });
}

tool({
    id: "sparkles", folder: FOLDER.overlay, name: T("Sparkles", "Փայլփլուններ", "Искорки"),
    about: T("Little stars twinkle here and there over the picture.", "Փոքրիկ աստղերը առկայծում են պատկերի տարբեր տեղերում։", "Маленькие звёздочки мерцают тут и там на картинке."),
    params: [num("count", 3, 200, 40), num("size", 2, 60, 14, "px"), colourSetting(1)],
    frame: function (pic, p, t) {
        var colour = colourOf(p[2]);
        flakes(t, Math.round(p[0]), t.seed, function (i, a, b, c, d) {
            var k = Math.sin(t.s * (1.5 + 3 * c) + d * 20);
            if (k > 0) __star(pic, a * t.w, b * t.h, p[1] * t.u * k, colour, t.u);
        });
    }
});

function __heart(x, y, s) {
    var pts = [];
    for (var i = 0; i < 24; ++i) {
        var a = i / 24 * 2 * PI, sa = Math.sin(a);
        pts.push(x + s * 16 * sa * sa * sa / 17, y - s * (13 * Math.cos(a) - 5 * Math.cos(2 * a) - 2 * Math.cos(3 * a) - Math.cos(4 * a)) / 17);
    }
    return pts;
}

tool({
    id: "hearts", folder: FOLDER.overlay, name: T("Rising hearts", "Բարձրացող սրտեր", "Летящие сердечки"),
    about: T("Hearts float up from the bottom and fade away.", "Սրտիկները ներքևից բարձրանում են և մարում։", "Сердечки всплывают снизу и растворяются."),
    params: [num("count", 3, 120, 24), num("size", 6, 80, 26, "px"), colourSetting(2)],
    frame: function (pic, p, t) {
        var rgb = __rgbOf(colourOf(p[2]));
        flakes(t, Math.round(p[0]), t.seed, function (i, a, b, c, d) {
            var life = __frac(b + t.s * (0.12 + 0.15 * c));
            var y = t.h * (1.05 - life * 1.1), x = a * t.w + Math.sin(t.s * (1 + d) + i) * 20 * t.u;
            var s = p[1] * t.u * (0.6 + 0.5 * d) / 2;
            pic.poly(__heart(x, y, s), { fill: rgba(rgb[0], rgb[1], rgb[2], 0.9 * (1 - life)) });
        });
    }
});

tool({
    id: "dust", folder: FOLDER.overlay, name: T("Dust and hairs", "Փոշի և մազեր", "Пыль и волоски"),
    about: T("Specks of dust and hairs flash on the picture as on a worn film print.", "Փոշու հատիկներն ու մազերը առկայծում են պատկերի վրա, ինչպես մաշված ժապավենին։", "Пылинки и волоски мелькают на картинке, как на изношенной киноплёнке."),
    params: [num("amount", 0, 100, 50, "pct")],
    frame: function (pic, p, t) {
        var i = step(t, 12), n = Math.round(30 * p[0] / 100), u = t.u, s = t.seed + 101 * i;
        for (var k = 0; k < n; ++k) {
            var x = rnd(s, k) * t.w, y = rnd(s + 1, k) * t.h;
            if (rnd(s + 2, k) < 0.8) {
                pic.circle(x, y, (0.8 + 2.5 * rnd(s + 3, k)) * u, { fill: rgba(20, 15, 10, 0.5 + 0.4 * rnd(s + 4, k)) });
            } else {
                var l = (20 + 60 * rnd(s + 5, k)) * u, a = rnd(s + 6, k) * 2 * PI;
                pic.poly([x, y, x + Math.cos(a) * l * 0.5 + 8 * u, y + Math.sin(a) * l * 0.5, x + Math.cos(a) * l, y + Math.sin(a) * l],
                         { stroke: "#aa140f0a", width: 1.2 * u, close: false });
            }
        }
    }
});

function __vignette(pic, t, dark) {
    pic.radial(t.w / 2, t.h / 2, Math.sqrt(t.w * t.w + t.h * t.h) / 2, [0, "#00000000", 0.55, "#00000000", 1, rgba(0, 0, 0, dark)], {});
}

tool({
    id: "oldFilm", folder: FOLDER.overlay, name: T("Old film", "Հին ֆիլմ", "Старое кино"),
    about: T("Sepia, a flickering light, scratches and dark corners: a film a hundred years old.", "Սեպիա, թարթող լույս, քերծվածքներ և մութ անկյուններ՝ հարյուրամյա ֆիլմ։", "Сепия, мерцающий свет, царапины и тёмные углы: фильм столетней давности."),
    params: [num("amount", 0, 100, 80, "pct")],
    frame: function (pic, p, t) {
        var a = p[0] / 100, i = step(t, 16), u = t.u;
        pic.effect("blackWhite", [100 * a, 0]);
        pic.fill("#ffc89a5c", { mode: "multiply", opacity: 0.55 * a });
        pic.fill("#ff000000", { opacity: 0.18 * a * rnd(t.seed, i) });
        pic.effect("filmGrain", [30 * a, 1]);
        for (var k = 0; k < 3; ++k) {
            if (rnd(t.seed + 2, 7 * i + k) < 0.5) continue;
            var x = rnd(t.seed + 3, 7 * i + k) * t.w;
            pic.line(x, 0, x + (rnd(t.seed + 4, i) - 0.5) * 20 * u, t.h, { stroke: rgba(30, 20, 10, 0.4 * a), width: 1.2 * u });
        }
        __vignette(pic, t, 0.75 * a);
    }
});

tool({
    id: "vhs", folder: FOLDER.overlay, name: T("VHS tape", "VHS ժապավեն", "Кассета VHS"),
    about: T("Colours that slip apart, lines and a rolling band of noise, as on an old video tape.", "Իրարից սահող գույներ, գծեր և աղմուկի գլորվող շերտ, ինչպես հին տեսաժապավենին։", "Разъезжающиеся цвета, полосы и бегущая полоса помех, как на старой видеокассете."),
    params: [num("amount", 0, 100, 70, "pct")],
    frame: function (pic, p, t) {
        var a = p[0] / 100, u = t.u, off = (3 + 3 * noise(t.s * 2, t.seed)) * a * u;
        pic.store("v");
        pic.clear();
        pic.stored("v", { x: -off, only: "#ffff0000", mode: "add" });
        pic.stored("v", { only: "#ff00ff00", mode: "add" });
        pic.stored("v", { x: off, only: "#ff0000ff", mode: "add" });
        pic.effect("hueSaturation", [0, 20 * a, 0]);
        var band = __frac(t.s * 0.25) * (t.h + 60 * u) - 30 * u;
        pic.rect(0, band, t.w, 26 * u, { fill: rgba(255, 255, 255, 0.1 * a) });
        pic.effect("addNoise", [12 * a, 0, t.seed + step(t, 30)]);
        for (var y = 0; y < t.h; y += 4 * u) pic.rect(0, y, t.w, 1.5 * u, { fill: rgba(0, 0, 0, 0.18 * a) });
    }
});

tool({
    id: "scanLines", folder: FOLDER.overlay, name: T("Scan lines", "Սկանավորման գծեր", "Строки развёртки"),
    about: T("Fine dark lines across the picture, as on an old television screen.", "Բարակ մութ գծեր պատկերի վրայով, ինչպես հին հեռուստացույցի էկրանին։", "Тонкие тёмные линии поперёк картинки, как на экране старого телевизора."),
    params: [num("amount", 0, 100, 40, "pct"), num("size", 2, 12, 3, "px")],
    frame: function (pic, p, t) {
        var period = Math.max(1, p[1] * t.u), o = { fill: rgba(0, 0, 0, p[0] / 100) };
        for (var y = 0; y < t.h; y += period) pic.rect(0, y, t.w, period / 2, o);
    }
});

tool({
    id: "viewfinder", folder: FOLDER.overlay, name: T("Camera viewfinder", "Տեսախցիկի դիտան", "Видоискатель камеры"),
    about: T("Corner marks, a red REC dot, the time and the battery, as seen through a camera.", "Անկյունային նշաններ, կարմիր REC կետ, ժամանակը և մարտկոցը, ինչպես տեսախցիկի միջով։", "Уголки, красная точка REC, время и батарея, как в видоискателе камеры."),
    params: [num("size", 50, 200, 100, "pct")],
    frame: function (pic, p, t) {
        var k = p[0] / 100 * t.u, m = 40 * k, l = 60 * k, o = { stroke: "#ddffffff", width: 3 * k };
        var c = [[m, m, 1, 1], [t.w - m, m, -1, 1], [m, t.h - m, 1, -1], [t.w - m, t.h - m, -1, -1]];
        for (var i = 0; i < 4; ++i) {
            pic.line(c[i][0], c[i][1], c[i][0] + c[i][2] * l, c[i][1], o);
            pic.line(c[i][0], c[i][1], c[i][0], c[i][1] + c[i][3] * l, o);
        }
        if (__frac(t.s) < 0.6) pic.circle(m + 30 * k, m + 40 * k, 10 * k, { fill: "#ffe8202e" });
        var txt = { size: 26 * k, align: "left", font: "Bahnschrift", shadow: "#88000000" };
        pic.text("REC", m + 50 * k, m + 40 * k, txt);
        pic.text(__clock(t.s), t.w / 2, t.h - m - 20 * k, { size: 26 * k, shadow: "#88000000" });
        pic.rect(t.w - m - 80 * k, m + 28 * k, 56 * k, 24 * k, { stroke: "#ddffffff", width: 2 * k });
        pic.rect(t.w - m - 24 * k, m + 34 * k, 6 * k, 12 * k, { fill: "#ddffffff" });
        pic.rect(t.w - m - 76 * k, m + 32 * k, 48 * k * (1 - 0.3 * __progress(t)), 16 * k, { fill: "#dd14c85a" });
        pic.line(t.w / 2 - 20 * k, t.h / 2, t.w / 2 + 20 * k, t.h / 2, { stroke: "#99ffffff", width: 2 * k });
        pic.line(t.w / 2, t.h / 2 - 20 * k, t.w / 2, t.h / 2 + 20 * k, { stroke: "#99ffffff", width: 2 * k });
    }
});

tool({
    id: "cinemaBars", folder: FOLDER.overlay, name: T("Cinema bars", "Կինոյի շերտեր", "Киношные полосы"),
    about: T("Black bars slide in at the top and bottom and make the picture wide like a cinema film.", "Սև շերտերը սահում են վերևից ու ներքևից և պատկերը լայն դարձնում, ինչպես կինոֆիլմում։", "Чёрные полосы наезжают сверху и снизу и делают картинку широкой, как в кино."),
    params: [pick("size", "2.39 : 1|2 : 1|1.85 : 1", 0), num("length", 0, 5, 1, "s", 1)],
    frame: function (pic, p, t) {
        var ratio = [2.39, 2, 1.85][clamp(Math.round(p[0]), 0, 2)];
        var bar = Math.max(0, (t.h - t.w / ratio) / 2) * ease.outCubic(enter(t, p[1]));
        if (bar <= 0) return;
        pic.rect(0, 0, t.w, bar, { fill: "#ff000000" });
        pic.rect(0, t.h - bar, t.w, bar, { fill: "#ff000000" });
    }
});

tool({
    id: "roundCorners", folder: FOLDER.overlay, name: T("Round corners", "Կլոր անկյուններ", "Скруглённые углы"),
    about: T("The picture becomes a card with round corners, a little smaller, with a shadow.", "Պատկերը դառնում է կլոր անկյուններով քարտ՝ մի փոքր փոքր և ստվերով։", "Картинка становится карточкой со скруглёнными углами, чуть меньше, с тенью."),
    params: [num("size", 0, 200, 40, "px"), num("amount", 60, 100, 90, "pct")],
    frame: function (pic, p, t) {
        var s = p[1] / 100, w = t.w * s, h = t.h * s, x = (t.w - w) / 2, y = (t.h - h) / 2, r = p[0] * t.u * s;
        pic.transform({ scale: s });
        pic.clipRect(x, y, w, h, { radius: r });
        pic.store("card");
        pic.clear();
        pic.rect(x + 6 * t.u, y + 14 * t.u, w, h, { fill: "#80000000", radius: r, glow: 24 * t.u, glowOnly: true });
        pic.stored("card", {});
    }
});

tool({
    id: "polaroid", folder: FOLDER.overlay, name: T("Instant photo", "Ակնթարթային լուսանկար", "Моментальное фото"),
    about: T("The picture in a white instant-photo frame, slightly turned.", "Պատկերը ակնթարթային լուսանկարի սպիտակ շրջանակում, մի փոքր թեքված։", "Картинка в белой рамке моментального фото, чуть повёрнутая."),
    params: [num("angle", -20, 20, -4, "deg"), num("size", 40, 95, 70, "pct")],
    frame: function (pic, p, t) {
        var s = p[1] / 100, w = t.w * s, h = t.h * s, b = 0.04 * w, foot = 0.14 * w;
        var x = (t.w - w) / 2, y = (t.h - h - foot + b) / 2;
        pic.store("src");
        pic.clear();
        pic.rect(x - b + 4 * t.u, y - b + 10 * t.u, w + 2 * b, h + b + foot, { fill: "#70000000", glow: 18 * t.u, glowOnly: true });
        pic.rect(x - b, y - b, w + 2 * b, h + b + foot, { fill: "#fff7f5ef" });
        pic.store("frame");
        pic.clear();
        pic.stored("src", { scale: s, y: y + h / 2 - t.h / 2 });
        pic.clipRect(x, y, w, h, {});
        pic.store("photo");
        pic.clear();
        pic.stored("frame", {});
        pic.stored("photo", {});
        pic.transform({ rotate: p[0] });
    }
});

tool({
    id: "neonBorder", folder: FOLDER.overlay, name: T("Neon border", "Նեոնային եզր", "Неоновая рамка"),
    about: T("A glowing neon line round the edge of the picture that pulses.", "Պատկերի եզրով անցնող շողացող նեոնային գիծ, որը զարկում է։", "Светящаяся неоновая линия по краю картинки, которая пульсирует."),
    params: [colourSetting(6), num("width", 1, 30, 6, "px"), num("speed", 0, 4, 1, "x", 1)],
    frame: function (pic, p, t) {
        var k = 0.75 + 0.25 * Math.sin(t.s * p[2] * 2 * PI), w = p[1] * t.u, m = 20 * t.u + w;
        pic.rect(m, m, t.w - 2 * m, t.h - 2 * m, { stroke: colourOf(p[0]), width: w, glow: w * 2 * k, radius: 14 * t.u, opacity: k });
        pic.rect(m, m, t.w - 2 * m, t.h - 2 * m, { stroke: "#ccffffff", width: Math.max(1, w * 0.3), radius: 14 * t.u, opacity: k });
    }
});
