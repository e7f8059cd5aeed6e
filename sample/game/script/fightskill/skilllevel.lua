-- The level data of the skills (the table's LvlSetting / LvlData pairs): a
-- number grows with the level, anything else is taken as it is.
function GetSkillLevelData(name, data, level)
  local n = tonumber(data)
  if n then return n * level end
  return data
end
