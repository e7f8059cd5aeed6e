local s=("a"):rep(5000) s:find(("a-"):rep(150).."b") s:find(("a-"):rep(1000).."b")
