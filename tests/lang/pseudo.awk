# The pseudo-language of the layout tests: every letter an accented capital,
# every text 40 % longer, so that a screen shows where a translation would
# not fit. Run by msgfilter on each text; the date order and "%s" stay.
BEGIN {
    split("Á Ɓ Ç Ď É F Ğ Ĥ Í Ĵ Ķ Ĺ M Ñ Ö P Q Ř Š Ť Ü V Ŵ X Ý Ž", cap, " ")
    cap[2] = "B"
    lower = "abcdefghijklmnopqrstuvwxyz"
    upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    pad = "ÅĘÎŐŨ"
}
{
    if ($0 == "M/D/Y") { print; next }
    out = ""
    n = length($0)
    for (i = 1; i <= n; i++) {
        c = substr($0, i, 1)
        if (c == "%" && substr($0, i + 1, 1) == "s") { out = out "%s"; i++; continue }
        k = index(lower, c); if (!k) k = index(upper, c)
        out = out (k ? cap[k] : c)
    }
    extra = int(n * 0.4 + 0.99)
    for (i = 0; i < extra; i++) {
        if (n > 20 && i % 6 == 5) out = out " "
        else out = out substr(pad, (i % 5) * 2 + 1, 2)
    }
    print out
}
