// In and out: the picture arrives at the clip's start or leaves at its end.
function __len(v) { return num("length", 0.1, 5, v, "s", 1); }

tool({
    id: "fadeIn", folder: FOLDER.enter, name: T("Fade in", "Աստիճանական հայտնվել", "Плавное появление"),
    about: T("The picture comes up from nothing at the start of the clip.", "Հոլովակի սկզբում պատկերը հայտնվում է ոչնչից։", "В начале клипа картинка проявляется из пустоты."),
    params: [__len(1)],
    frame: function (pic, p, t) { var k = ease.inOut(enter(t, p[0])); if (k < 1) pic.opacity(k); }
});

tool({
    id: "fadeOut", folder: FOLDER.enter, name: T("Fade out", "Աստիճանական անհետանալ", "Плавное исчезновение"),
    about: T("The picture goes to nothing at the end of the clip.", "Հոլովակի վերջում պատկերը մարում է։", "В конце клипа картинка растворяется."),
    params: [__len(1)],
    frame: function (pic, p, t) { var k = ease.inOut(leave(t, p[0])); if (k < 1) pic.opacity(k); }
});

function __slideIn(id, dx, dy, name, about) {
    tool({
        id: id, folder: FOLDER.enter, name: name, about: about, params: [__len(0.7)],
        frame: function (pic, p, t) {
            var k = 1 - ease.outCubic(enter(t, p[0]));
            if (k > 0) pic.transform({ x: dx * k * t.w, y: dy * k * t.h });
        }
    });
}

__slideIn("slideInLeft", -1, 0, T("Slide in from the left", "Մուտք ձախից", "Въезд слева"),
          T("The picture slides in from the left edge and slows to a stop.", "Պատկերը սահում է ներս ձախ եզրից և դանդաղելով կանգնում։", "Картинка въезжает с левого края и плавно останавливается."));
__slideIn("slideInRight", 1, 0, T("Slide in from the right", "Մուտք աջից", "Въезд справа"),
          T("The picture slides in from the right edge and slows to a stop.", "Պատկերը սահում է ներս աջ եզրից և դանդաղելով կանգնում։", "Картинка въезжает с правого края и плавно останавливается."));
__slideIn("slideInTop", 0, -1, T("Slide in from the top", "Մուտք վերևից", "Въезд сверху"),
          T("The picture comes down from the top edge.", "Պատկերը իջնում է վերին եզրից։", "Картинка опускается с верхнего края."));
__slideIn("slideInBottom", 0, 1, T("Slide in from the bottom", "Մուտք ներքևից", "Въезд снизу"),
          T("The picture rises from the bottom edge.", "Պատկերը բարձրանում է ներքևի եզրից։", "Картинка поднимается от нижнего края."));

function __slideOut(id, dx, name, about) {
    tool({
        id: id, folder: FOLDER.enter, name: name, about: about, params: [__len(0.7)],
        frame: function (pic, p, t) {
            var k = ease.inCubic(1 - leave(t, p[0]));
            if (k > 0) pic.transform({ x: dx * k * t.w });
        }
    });
}

__slideOut("slideOutLeft", -1, T("Slide out to the left", "Ելք դեպի ձախ", "Уход влево"),
           T("At the end the picture speeds away to the left.", "Վերջում պատկերը արագ հեռանում է ձախ։", "В конце картинка быстро уезжает влево."));
__slideOut("slideOutRight", 1, T("Slide out to the right", "Ելք դեպի աջ", "Уход вправо"),
           T("At the end the picture speeds away to the right.", "Վերջում պատկերը արագ հեռանում է աջ։", "В конце картинка быстро уезжает вправо."));

tool({
    id: "popIn", folder: FOLDER.enter, name: T("Pop in", "Թռիչքով հայտնվել", "Выскакивание"),
    about: T("The picture grows from a point, a little too far, and settles.", "Պատկերը աճում է կետից, մի քիչ ավելի, քան պետք է, և տեղավորվում։", "Картинка вырастает из точки, чуть больше нужного, и успокаивается."),
    params: [__len(0.6)],
    frame: function (pic, p, t) {
        var e = enter(t, p[0]);
        if (e < 1) pic.transform({ scale: Math.max(0, ease.outBack(e)), opacity: Math.min(1, e * 3) });
    }
});

tool({
    id: "zoomAway", folder: FOLDER.enter, name: T("Zoom away", "Հեռանալ խորքում", "Улёт вдаль"),
    about: T("At the end the picture shrinks into the middle and is gone.", "Վերջում պատկերը փոքրանում է դեպի մեջտեղ և անհետանում։", "В конце картинка сжимается к центру и исчезает."),
    params: [__len(0.6)],
    frame: function (pic, p, t) {
        var k = leave(t, p[0]);
        if (k < 1) pic.transform({ scale: ease.outQuad(k), opacity: Math.min(1, k * 2) });
    }
});

tool({
    id: "spinIn", folder: FOLDER.enter, name: T("Spin in", "Պտույտով մուտք", "Появление с вращением"),
    about: T("The picture turns in from small, spinning, and stops straight.", "Պատկերը պտտվելով մեծանում է փոքրից և կանգնում ուղիղ։", "Картинка вращаясь вырастает из маленькой и останавливается ровно."),
    params: [__len(0.9), num("turns", 0.25, 4, 1, "x", 2)],
    frame: function (pic, p, t) {
        var e = enter(t, p[0]);
        if (e >= 1) return;
        var k = ease.outCubic(e);
        pic.transform({ scale: k, rotate: (1 - k) * 360 * p[1] });
    }
});

tool({
    id: "dropIn", folder: FOLDER.enter, name: T("Drop in", "Ընկնելով մուտք", "Падение"),
    about: T("The picture falls from above and bounces as it lands.", "Պատկերը ընկնում է վերևից և վայրէջքին ցատկոտում։", "Картинка падает сверху и подпрыгивает при приземлении."),
    params: [__len(1)],
    frame: function (pic, p, t) {
        var e = enter(t, p[0]);
        if (e < 1) pic.transform({ y: -(1 - ease.outBounce(e)) * t.h });
    }
});

function __iris(pic, t, k, soft) {
    if (k >= 1) return;
    var r = k * Math.sqrt(t.w * t.w + t.h * t.h) / 2 + soft * k;
    pic.clipCircle(t.w / 2, t.h / 2, r, { feather: soft });
}

tool({
    id: "irisOpen", folder: FOLDER.enter, name: T("Iris open", "Շրջանաձև բացում", "Открытие диафрагмой"),
    about: T("A circle opens from the middle and shows the picture.", "Մեջտեղից բացվում է շրջան և ցույց տալիս պատկերը։", "Из центра раскрывается круг и показывает картинку."),
    params: [__len(0.9), num("softness", 0, 100, 10, "px")],
    frame: function (pic, p, t) { __iris(pic, t, ease.inOut(enter(t, p[0])), p[1] * t.u); }
});

tool({
    id: "irisClose", folder: FOLDER.enter, name: T("Iris close", "Շրջանաձև փակում", "Закрытие диафрагмой"),
    about: T("At the end a circle closes on the middle of the picture.", "Վերջում շրջանը փակվում է պատկերի մեջտեղում։", "В конце круг смыкается к центру картинки."),
    params: [__len(0.9), num("softness", 0, 100, 10, "px")],
    frame: function (pic, p, t) { __iris(pic, t, ease.inOut(leave(t, p[0])), p[1] * t.u); }
});

function __wipe(pic, t, k, soft, keepLeft) {
    if (k >= 1 && keepLeft) return;
    if (k <= 0 && !keepLeft) return;
    soft = Math.max(1, soft);
    var x = lerp(-soft, t.w + soft, k);
    var stops = keepLeft ? [0, "#ffffffff", 1, "#00ffffff"] : [0, "#00ffffff", 1, "#ffffffff"];
    pic.linear(x - soft / 2, 0, x + soft / 2, 0, stops, { mode: "mask" });
}

tool({
    id: "wipeIn", folder: FOLDER.enter, name: T("Wipe in", "Սրբող մուտք", "Появление шторкой"),
    about: T("A soft edge passes from left to right and leaves the picture behind it.", "Փափուկ եզրը անցնում է ձախից աջ և իր հետևում թողնում պատկերը։", "Мягкий край проходит слева направо и оставляет за собой картинку."),
    params: [__len(0.8), num("softness", 0, 300, 60, "px")],
    frame: function (pic, p, t) { __wipe(pic, t, ease.inOut(enter(t, p[0])), p[1] * t.u, true); }
});

tool({
    id: "wipeOut", folder: FOLDER.enter, name: T("Wipe out", "Սրբող ելք", "Уход шторкой"),
    about: T("At the end a soft edge passes from left to right and takes the picture away.", "Վերջում փափուկ եզրը անցնում է ձախից աջ և տանում պատկերը։", "В конце мягкий край проходит слева направо и уносит картинку."),
    params: [__len(0.8), num("softness", 0, 300, 60, "px")],
    frame: function (pic, p, t) { __wipe(pic, t, ease.inOut(1 - leave(t, p[0])), p[1] * t.u, false); }
});

tool({
    id: "blindsIn", folder: FOLDER.enter, name: T("Blinds", "Շերտավարագույր", "Жалюзи"),
    about: T("The picture opens in stripes, like blinds being turned.", "Պատկերը բացվում է շերտերով, ինչպես շերտավարագույրը։", "Картинка открывается полосами, как поворачивающиеся жалюзи."),
    params: [__len(1), num("stripes", 2, 40, 10)],
    frame: function (pic, p, t) {
        var e = ease.outCubic(enter(t, p[0]));
        if (e >= 1) return;
        var n = Math.max(1, Math.round(p[1])), hs = t.h / n, list = [];
        for (var i = 0; i < n; ++i) list.push(0, i * hs + hs * (1 - e) / 2, t.w, hs * e);
        pic.clipRects(list, {});
    }
});

tool({
    id: "pixelsIn", folder: FOLDER.enter, name: T("Pixels in", "Պիքսելներից", "Из пикселей"),
    about: T("The picture starts as big squares that grow finer until it is sharp.", "Պատկերը սկսվում է մեծ քառակուսիներից, որոնք մանրանում են, մինչև պատկերը պարզ դառնա։", "Картинка начинается с крупных квадратов, которые мельчают, пока она не станет чёткой."),
    params: [__len(1)],
    frame: function (pic, p, t) {
        var e = ease.outQuad(enter(t, p[0]));
        if (e < 1) pic.effect("mosaic", [Math.max(1, (1 - e) * 80 * t.u), 0]);
    }
});

tool({
    id: "blurIn", folder: FOLDER.enter, name: T("Blur in", "Մշուշից պարզ", "Из размытия"),
    about: T("The picture comes into focus at the start of the clip.", "Հոլովակի սկզբում պատկերը հստականում է։", "В начале клипа картинка обретает резкость."),
    params: [__len(1), num("amount", 0, 200, 60, "px")],
    frame: function (pic, p, t) {
        var e = ease.outCubic(enter(t, p[0]));
        if (e < 1) pic.effect("gaussianBlur", [(1 - e) * p[1] * t.u, 0]);
    }
});

tool({
    id: "flashIn", folder: FOLDER.enter, name: T("Flash in", "Բռնկումով մուտք", "Появление со вспышкой"),
    about: T("A white flash at the start that fades into the picture.", "Սկզբում սպիտակ բռնկում, որը մարելով բացում է պատկերը։", "Белая вспышка в начале, которая гаснет и открывает картинку."),
    params: [__len(0.5), colourSetting(1)],
    frame: function (pic, p, t) {
        var e = enter(t, p[0]);
        if (e < 1) pic.fill(colourOf(p[1]), { opacity: 1 - ease.outQuad(e) });
    }
});
