return gsub("abc", "(%w)", function(c) return strupper(c) end), sin(30), dostring("return 1")
