/*
 * createFlash: puts a Flash movie into an element of the page.
 * Written for the pages of movies published with Ombrisk 3D by Quarnell.
 */
var nr = 0;
function createFlash(movie, wdth, hght, bgnd, wmode, qlty, idName, target, fVars, altImg)
{
	var element = document.getElementById(target);
	if (!element)
		return;
	fVars = fVars.replace("amp;", "");
	if (idName == "")
	{
		idName = target + "_flash" + nr;
		nr++;
	}
	var values = {
		bgcolor: bgnd != "" ? bgnd : "#000000",
		wmode: wmode != "" ? wmode : "window",
		quality: qlty != "" ? qlty : "high",
		scale: "noscale",
		menu: "false",
		allowScriptAccess: "always",
		swliveconnect: "true"
	};
	var names = ["bgcolor", "wmode", "quality", "scale", "menu", "allowScriptAccess", "swliveconnect"];
	var flashVars = fVars + (altImg != "" ? "&altImg=" + altImg : "");
	var ieObject = "<object classid='clsid:D27CDB6E-AE6D-11cf-96B8-444553540000' width='" + wdth + "' height='" + hght + "' id='" + idName + "'>";
	var object = "<object data='" + movie + "' type='application/x-shockwave-flash' width='" + wdth + "' height='" + hght + "' id='" + idName + "'>";
	var params = "<param name='movie' value='" + movie + "' />";
	for (var i = 0; i < names.length; i++)
		params += "<param name='" + names[i] + "' value='" + values[names[i]] + "' />";
	if (fVars != "")
		params += "<param name='FlashVars' value='" + flashVars + "' />";
	if (altImg != "")
		params += "<img src='" + altImg + "' alt='" + idName + "' title='' />";
	else
		params += idName;
	params += "</object>";
	if (typeof HTMLElement != "undefined")
	{
		var sign = document.getElementById("signImage");
		if (sign && sign.parentNode == element)
			element.removeChild(sign);
		var flash = document.createElement("object");
		flash.setAttribute("data", movie);
		flash.setAttribute("type", "application/x-shockwave-flash");
		flash.setAttribute("width", wdth);
		flash.setAttribute("height", hght);
		flash.setAttribute("id", idName);
		var appendParam = function (name, value)
		{
			var param = document.createElement("param");
			param.setAttribute("name", name);
			param.setAttribute("value", value);
			flash.appendChild(param);
		};
		for (var j = 0; j < names.length; j++)
			appendParam(names[j], values[names[j]]);
		if (fVars != "")
			appendParam("FlashVars", flashVars);
		if (altImg != "")
		{
			var img = document.createElement("img");
			img.setAttribute("src", altImg);
			img.setAttribute("alt", idName);
			img.setAttribute("title", "");
			flash.appendChild(img);
		}
		else
			flash.appendChild(document.createTextNode(idName));
		return element.appendChild(flash);
	}
	if (document.all && !window.opera)
	{
		element.insertAdjacentHTML("beforeEnd", ieObject + params);
		return;
	}
	element.innerHTML = object + params;
}
