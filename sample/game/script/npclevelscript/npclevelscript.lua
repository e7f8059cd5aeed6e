-- Level values of the sample characters: a little more of everything at
-- every level.
function GetNpcKeyData(series, level, key, p1, p2, p3)
	if key == "Life" then
		return 100 + level * 40
	elseif key == "AR" then
		return 50 + level * 5
	elseif key == "Defense" or key == "ExDefense" then
		return 10 + level * 2
	elseif key == "MinDamage" then
		return 5 + level
	elseif key == "MaxDamage" then
		return 10 + level * 2
	end
	return 0
end
