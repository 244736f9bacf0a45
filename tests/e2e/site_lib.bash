# Shared by the site scripts: a generated site with nested folders, clashing and case-twin
# names, CSS, a page with a blank in its name, and links of every form between them.
make_site() {
  local root=$1 d n
  mkdir -p "$root"
  for d in alpha "alpha/Long Folder Name1" "alpha/Long Folder Name2" beta; do
    mkdir -p "$root/$d/img"
    for n in 1 2 3 4 5 6 7 8 9 10 11 12; do
      printf 'GIF89a %s %s' "$d" "$n" > "$root/$d/img/PictureNumber$n.gif"
      cat > "$root/$d/Chapter Page $n.html" <<PAGE
<html><head><link rel=stylesheet href="../style.css"><style>p{background:url('img/PictureNumber$n.gif')}</style></head>
<body background="img/PictureNumber$((n % 12 + 1)).gif"><a href="Chapter%20Page%20$((n % 12 + 1)).html#s$n">next</a>
<a href="/index.html?from=$n">start</a> <a href="./">here</a> <img srcset="img/PictureNumber$n.gif 1x, /logo.gif 2x">
<a href="http://example.com/$n">away</a> <a href="missing$n.html">missing</a></body></html>
PAGE
    done
    echo "<a href=\"Chapter Page 1.html\">first</a>" > "$root/$d/index.html"
  done
  printf 'body{background:url(logo.gif)} @import "print.css";' > "$root/style.css"
  printf 'h1{background:url("Logo.gif")}' > "$root/print.css"
  printf 'GIF89a logo' > "$root/logo.gif"
  printf 'GIF89a Logo' > "$root/Logo.gif"
  cat > "$root/index.html" <<PAGE
<a href="alpha/">alpha</a> <a href="beta/index.html">beta</a> <a href="alpha/Long%20Folder%20Name2/">two</a>
<img src="logo.gif"><img src="Logo.gif"><meta http-equiv=refresh content="9; url=beta/">
PAGE
}
