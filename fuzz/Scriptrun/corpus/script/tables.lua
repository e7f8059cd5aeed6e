local t = {}
tinsert(t, 1) tinsert(t, 1, 2)
sort(t)
return getn(t), foreachi(t, function(i, v) return nil end)
