local s=("a"):rep(200) s:find(("a*"):rep(4).."b")
("a"):rep(40):find(("a*"):rep(40).."b")
