// Light and colour: the light and the colours of the picture change over time.
function __rgbOf(c) { return [parseInt(c.substr(1, 2), 16), parseInt(c.substr(3, 2), 16), parseInt(c.substr(5, 2), 16)]; }

tool({
    id: "flicker", folder: FOLDER.light, name: T("Flicker", "Թարթում", "Мерцание"),
    about: T("The light trembles like an old lamp or a candle.", "Լույսը դողում է, ինչպես հին լամպը կամ մոմը։", "Свет дрожит, как у старой лампы или свечи."),
    params: [num("amount", 0, 100, 35, "pct"), num("speed", 1, 30, 12, " /s")],
    frame: function (pic, p, t) {
        var i = step(t, p[1]);
        var k = (rnd(t.seed, i) * 0.7 + rnd(t.seed + 1, 3 * i) * 0.3) * p[0] / 100;
        pic.fill("#ff000000", { opacity: 0.85 * k });
        pic.effect("exposure", [-1.6 * k, 0, 1]);
    }
});

tool({
    id: "strobeFlash", folder: FOLDER.light, name: T("Strobe", "Ստրոբ", "Стробоскоп"),
    about: T("Short bright flashes at a steady beat.", "Կարճ պայծառ բռնկումներ՝ հաստատուն զարկով։", "Короткие яркие вспышки в ровном ритме."),
    params: [num("speed", 0.5, 20, 4, " /s", 1), num("amount", 0, 100, 70, "pct"), colourSetting(1)],
    frame: function (pic, p, t) {
        var ph = __frac(t.s * p[0]);
        if (ph < 0.2) pic.fill(colourOf(p[2]), { opacity: p[1] / 100 * (1 - ph / 0.2), mode: "screen" });
    }
});

tool({
    id: "glowPulse", folder: FOLDER.light, name: T("Glow pulse", "Փայլի զարկ", "Пульсирующее свечение"),
    about: T("The bright parts of the picture glow brighter and softer in waves.", "Պատկերի պայծառ մասերը ալիքներով ավելի վառ ու մեղմ են փայլում։", "Яркие места картинки волнами светятся ярче и мягче."),
    params: [num("amount", 0, 300, 120, "pct"), num("speed", 0.1, 4, 0.8, "x", 1)],
    frame: function (pic, p, t) {
        var k = 0.5 - 0.5 * Math.cos(t.s * p[1] * 2 * PI);
        pic.effect("glow", [p[0] * k, 20 + 40 * k * t.u, 60, 1, 0]);
    }
});

tool({
    id: "colourCycle", folder: FOLDER.light, name: T("Colour cycle", "Գույների շրջան", "Круг цветов"),
    about: T("All the colours of the picture turn slowly round the colour wheel.", "Պատկերի բոլոր գույները դանդաղ պտտվում են գունային շրջանով։", "Все цвета картинки медленно поворачиваются по цветовому кругу."),
    params: [num("speed", 5, 360, 60, " °/s"), num("amount", 0, 100, 100, "pct")],
    frame: function (pic, p, t) {
        var h = ((t.s * p[0] + 180) % 360) - 180;
        pic.effect("hueSaturation", [h * p[1] / 100, 0, 0]);
    }
});

tool({
    id: "sunsetGlow", folder: FOLDER.light, name: T("Sunset", "Մայրամուտ", "Закат"),
    about: T("Warm evening light falls from the top of the picture.", "Երեկոյան տաք լույսը թափվում է պատկերի վերևից։", "Тёплый вечерний свет падает сверху картинки."),
    params: [num("amount", 0, 100, 60, "pct")],
    frame: function (pic, p, t) {
        var a = p[0] / 100;
        pic.effect("photoFilter", [30 * a, 0, 1]);
        pic.linear(0, 0, 0, t.h, [0, "#ffff8a3d", 0.65, "#00ff8a3d"], { mode: "screen", opacity: a });
        pic.fill("#ffff9a5a", { mode: "multiply", opacity: 0.25 * a });
    }
});

tool({
    id: "moonlight", folder: FOLDER.light, name: T("Moonlight", "Լուսնի լույս", "Лунный свет"),
    about: T("Day turned to night: darker, colder, blue.", "Օրը դարձավ գիշեր՝ ավելի մութ, սառը, կապույտ։", "День превращается в ночь: темнее, холоднее, синее."),
    params: [num("amount", 0, 100, 70, "pct")],
    frame: function (pic, p, t) {
        var a = p[0] / 100;
        pic.effect("hueSaturation", [0, -50 * a, -20 * a]);
        pic.fill("#ff22346e", { mode: "multiply", opacity: 0.7 * a });
        pic.fill("#ff4060c0", { mode: "screen", opacity: 0.08 * a });
    }
});

tool({
    id: "nightVision", folder: FOLDER.light, name: T("Night vision", "Գիշերային տեսողություն", "Ночное видение"),
    about: T("Green, grainy and round-edged, as through night-vision glasses.", "Կանաչ, հատիկավոր և կլոր եզրերով, ինչպես գիշերային տեսողության ակնոցով։", "Зелёное, зернистое, с круглыми краями, как в прибор ночного видения."),
    params: [num("amount", 0, 100, 100, "pct"), num("glow", 0, 100, 40, "pct")],
    frame: function (pic, p, t) {
        var a = p[0] / 100;
        pic.effect("blackWhite", [100 * a, 0]);
        pic.fill("#ff2bff5a", { mode: "multiply", opacity: a });
        pic.effect("glow", [p[1] * 2, 25 * t.u, 50, 1, 0]);
        pic.effect("addNoise", [25 * a, 0, t.seed + step(t, 25)]);
        pic.radial(t.w / 2, t.h / 2, Math.max(t.w, t.h) * 0.62, [0, "#00000000", 0.72, "#00000000", 0.95, "#ff000000"], { opacity: a });
    }
});

tool({
    id: "lightSweep", folder: FOLDER.light, name: T("Light sweep", "Լույսի անցում", "Световой блик"),
    about: T("A band of light passes across the picture, like a shine on glass.", "Լույսի շերտն անցնում է պատկերի վրայով, ինչպես փայլը ապակու վրա։", "Полоса света проходит по картинке, как блик на стекле."),
    params: [num("speed", 0.1, 3, 0.5, " /s", 1), num("width", 2, 60, 14, "pct"), num("amount", 0, 100, 70, "pct"), num("angle", -60, 60, 20, "deg")],
    frame: function (pic, p, t) {
        var a = p[3] * PI / 180, ph = __frac(t.s * p[0]);
        var nx = Math.cos(a), ny = Math.sin(a), bw = Math.max(1, p[1] / 100 * t.w / 2);
        var reach = Math.abs(nx) * t.w + Math.abs(ny) * t.h;
        var d = lerp(-0.5 * reach - bw, 0.5 * reach + bw, ph);
        var cx = t.w / 2 + nx * d, cy = t.h / 2 + ny * d;
        pic.linear(cx - nx * bw, cy - ny * bw, cx + nx * bw, cy + ny * bw,
                   [0, "#00ffffff", 0.5, rgba(255, 255, 255, p[2] / 100), 1, "#00ffffff"], { mode: "add" });
    }
});

tool({
    id: "lightLeak", folder: FOLDER.light, name: T("Light leak", "Լույսի արտահոսք", "Засветка"),
    about: T("Warm patches of light drift over the picture as on old film.", "Լույսի տաք բծերը սահում են պատկերի վրայով, ինչպես հին ժապավենի վրա։", "Тёплые пятна света плывут по картинке, как на старой плёнке."),
    params: [num("amount", 0, 100, 60, "pct"), num("speed", 0.05, 2, 0.3, "x", 2)],
    frame: function (pic, p, t) {
        var a = p[0] / 100, colours = [[255, 140, 40], [255, 70, 30], [255, 200, 90]];
        for (var i = 0; i < 3; ++i) {
            var x = (0.5 + 0.6 * noise(t.s * p[1] + i * 5, t.seed + i)) * t.w;
            var y = (0.5 + 0.6 * noise(t.s * p[1] * 0.8 + i * 9, t.seed + 10 + i)) * t.h;
            var r = (0.35 + 0.25 * rnd(t.seed, i)) * Math.max(t.w, t.h), c = colours[i];
            pic.radial(x, y, r, [0, rgba(c[0], c[1], c[2], 0.75 * a), 1, rgba(c[0], c[1], c[2], 0)], { mode: "screen" });
        }
    }
});

tool({
    id: "flareSweep", folder: FOLDER.light, name: T("Moving lens flare", "Շարժվող ոսպնյակային փայլ", "Движущийся блик объектива"),
    about: T("A flare of the sun with its rings crosses the picture slowly.", "Արևի փայլն իր օղակներով դանդաղ անցնում է պատկերի վրայով։", "Солнечный блик с кольцами медленно пересекает картинку."),
    params: [num("amount", 0, 100, 70, "pct"), num("speed", 0.02, 1, 0.15, "x", 2)],
    frame: function (pic, p, t) {
        var a = p[0] / 100, ph = __frac(t.s * p[1]);
        var sx = lerp(-0.1, 1.1, ph) * t.w, sy = (0.22 + 0.1 * Math.sin(ph * PI)) * t.h;
        var cx = t.w / 2, cy = t.h / 2, r = 0.25 * t.h;
        pic.radial(sx, sy, r * 2, [0, rgba(255, 245, 220, a), 0.15, rgba(255, 220, 160, 0.6 * a), 1, "#00ffc080"], { mode: "screen" });
        var rings = [[0.4, 0.12, [120, 200, 255]], [0.8, 0.05, [255, 180, 90]], [1.3, 0.18, [160, 255, 180]], [1.7, 0.08, [255, 120, 200]]];
        for (var i = 0; i < rings.length; ++i) {
            var k = rings[i][0], c = rings[i][2];
            var x = sx + (cx - sx) * 2 * k / 1.7, y = sy + (cy - sy) * 2 * k / 1.7;
            pic.circle(x, y, rings[i][1] * t.h, { fill: rgba(c[0], c[1], c[2], 0.18 * a), stroke: rgba(c[0], c[1], c[2], 0.25 * a), width: 2 * t.u, mode: "add" });
        }
    }
});

tool({
    id: "vignetteBreathe", folder: FOLDER.light, name: T("Breathing vignette", "Շնչող վինետ", "Дышащая виньетка"),
    about: T("The dark edges close in and open out slowly.", "Մութ եզրերը դանդաղ մոտենում ու հեռանում են։", "Тёмные края медленно сходятся и расходятся."),
    params: [num("dark", 0, 100, 70, "pct"), num("speed", 0.05, 2, 0.3, "x", 2)],
    frame: function (pic, p, t) {
        var k = 0.5 - 0.5 * Math.cos(t.s * p[1] * 2 * PI), inner = lerp(0.6, 0.3, k);
        pic.radial(t.w / 2, t.h / 2, Math.sqrt(t.w * t.w + t.h * t.h) / 2,
                   [0, "#00000000", inner, "#00000000", 1, rgba(0, 0, 0, p[0] / 100)], {});
    }
});

tool({
    id: "spotlight", folder: FOLDER.light, name: T("Wandering spotlight", "Թափառող լուսարձակ", "Блуждающий прожектор"),
    about: T("The picture is dark but for a round light that wanders over it.", "Պատկերը մութ է, բացի կլոր լույսից, որը թափառում է դրա վրայով։", "Картинка темна, кроме круглого пятна света, которое бродит по ней."),
    params: [num("size", 5, 80, 28, "pct"), num("dark", 0, 100, 80, "pct"), num("speed", 0.02, 1, 0.2, "x", 2)],
    frame: function (pic, p, t) {
        var x = (0.5 + 0.4 * noise(t.s * p[2] * 3, t.seed)) * t.w, y = (0.5 + 0.35 * noise(t.s * p[2] * 3, t.seed + 7)) * t.h;
        var r = Math.max(1, p[0] / 100 * Math.min(t.w, t.h));
        pic.radial(x, y, r, [0, "#00000000", 0.7, "#00000000", 1, rgba(0, 0, 0, p[1] / 100)], {});
    }
});

tool({
    id: "rainbowWash", folder: FOLDER.light, name: T("Rainbow wash", "Ծիածանի ալիք", "Радужный перелив"),
    about: T("Soft rainbow colours flow across the picture.", "Ծիածանի մեղմ գույները հոսում են պատկերի վրայով։", "Мягкие радужные цвета перетекают по картинке."),
    params: [num("amount", 0, 100, 40, "pct"), num("speed", 5, 360, 60, " °/s")],
    frame: function (pic, p, t) {
        var base = t.s * p[1], stops = [];
        for (var i = 0; i <= 6; ++i) stops.push(i / 6, hsl(base + i * 60, 1, 0.55));
        pic.linear(0, 0, t.w, t.h, stops, { mode: "soft", opacity: p[0] / 100 });
    }
});

tool({
    id: "toGrey", folder: FOLDER.light, name: T("Colour to grey", "Գույնից մոխրագույն", "Из цвета в серый"),
    about: T("The colour drains away over the clip until the picture is black and white.", "Հոլովակի ընթացքում գույնը մարում է, մինչև պատկերը դառնա սև ու սպիտակ։", "Цвет уходит за время клипа, пока картинка не станет чёрно-белой."),
    params: [pick("direction", T("Colour to grey|Grey to colour", "Գույնից մոխրագույն|Մոխրագույնից գույն", "Из цвета в серый|Из серого в цвет"), 0)],
    frame: function (pic, p, t) {
        var k = __progress(t), a = p[0] > 0.5 ? 1 - k : k;
        if (a > 0) pic.effect("blackWhite", [100 * a, 0]);
    }
});

tool({
    id: "sunbeams", folder: FOLDER.light, name: T("Sunbeams", "Արևի ճառագայթներ", "Солнечные лучи"),
    about: T("Rays of light fall from a corner and turn slowly.", "Լույսի ճառագայթները թափվում են անկյունից և դանդաղ պտտվում։", "Лучи света падают из угла и медленно поворачиваются."),
    params: [num("amount", 0, 100, 45, "pct"), num("count", 3, 24, 9), pick("position", T("Top left|Top right|Top", "Վերև ձախ|Վերև աջ|Վերև", "Сверху слева|Сверху справа|Сверху"), 0)],
    frame: function (pic, p, t) {
        var at = Math.round(p[2]), ox = at === 0 ? 0 : (at === 1 ? t.w : t.w / 2), oy = -0.05 * t.h;
        var mid = at === 0 ? 45 : (at === 1 ? 135 : 90), n = Math.max(1, Math.round(p[1]));
        var far = Math.sqrt(t.w * t.w + t.h * t.h) * 1.2, spread = 80;
        for (var i = 0; i < n; ++i) {
            var a = (mid - spread / 2 + spread * (i + 0.5) / n + 6 * Math.sin(t.s * 0.3 + i)) * PI / 180;
            var half = (1.2 + 2 * rnd(t.seed, i)) * PI / 180;
            var pts = [ox, oy, ox + Math.cos(a - half) * far, oy + Math.sin(a - half) * far, ox + Math.cos(a + half) * far, oy + Math.sin(a + half) * far];
            pic.poly(pts, { fill: rgba(255, 240, 200, (0.12 + 0.2 * rnd(t.seed + 1, i)) * p[0] / 100), mode: "screen" });
        }
    }
});
