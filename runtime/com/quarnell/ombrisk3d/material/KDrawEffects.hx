package com.quarnell.ombrisk3d.material;

import com.quarnell.ombrisk3d.material.KMaterial;

/**
 * What the mouse over an instance changes in how its surfaces are drawn:
 * the fill and lines colours, each blended from the material's colour
 * toward the mouse-over colour by an amount from 0 to 1, and the four
 * switches of the drawing modes (fill, lines, shaking lines, noise
 * distortion), each left as the material says (SWITCH_KEEP) or forced on
 * or off. The renderer asks these functions for every surface of the
 * instance; an instance without effects draws as its materials say.
 */
class KDrawEffects {
	public static inline var SWITCH_KEEP = -1;
	public static inline var SWITCH_OFF = 0;
	public static inline var SWITCH_ON = 1;

	/** 0xRRGGBB and how far the colour has come, 0 the material's own. */
	public var fillColour:Int = 0;
	public var fillAmount:Float = 0;
	public var linesColour:Int = 0;
	public var linesAmount:Float = 0;

	public var fill:Int = SWITCH_KEEP;
	public var lines:Int = SWITCH_KEEP;
	public var shakingLines:Int = SWITCH_KEEP;
	public var distortion:Int = SWITCH_KEEP;

	public function new() {}

	/** The fill colour a surface of `material` draws in under `effects` (which may be null). */
	public static function FillColour(effects:KDrawEffects, material:KMaterial):Int {
		return effects == null ? material.fillColour : Blend(material.fillColour, effects.fillColour, effects.fillAmount);
	}

	public static function LinesColour(effects:KDrawEffects, material:KMaterial):Int {
		return effects == null ? material.linesColour : Blend(material.linesColour, effects.linesColour, effects.linesAmount);
	}

	/** The material's fill shader under the effects: a fill switched on over no fill draws the solid colour. */
	public static function FillShader(effects:KDrawEffects, material:KMaterial):Int {
		if (effects == null || effects.fill == SWITCH_KEEP)
			return material.fillShader;
		if (effects.fill == SWITCH_OFF)
			return KMaterial.FST_NONE;
		return material.fillShader == KMaterial.FST_NONE ? KMaterial.FST_FILL : material.fillShader;
	}

	/** The material's flags with the lines and shaking lines switched as the effects say. */
	public static function MaterialFlags(effects:KDrawEffects, material:KMaterial):Int {
		var flags = material.flags;
		if (effects == null)
			return flags;
		flags = Switch(flags, KMaterial.FLAG_LINES, effects.lines);
		return Switch(flags, KMaterial.FLAG_SHAKING_LINES, effects.shakingLines);
	}

	/** Whether a surface whose own noise is `own` is distorted under the effects. */
	public static function Distorted(effects:KDrawEffects, own:Bool):Bool {
		return effects == null || effects.distortion == SWITCH_KEEP ? own : effects.distortion == SWITCH_ON;
	}

	static function Switch(flags:Int, bit:Int, state:Int):Int {
		return state == SWITCH_ON ? flags | bit : (state == SWITCH_OFF ? flags & ~bit : flags);
	}

	/** a blended toward b by t (0 to 1), channel by channel, rounded. */
	public static function Blend(a:Int, b:Int, t:Float):Int {
		if (t <= 0)
			return a;
		if (t >= 1)
			return b;
		var result = 0;
		for (shift in [16, 8, 0]) {
			var x = (a >> shift) & 0xFF;
			var y = (b >> shift) & 0xFF;
			var c = Math.round(x + (y - x) * t);
			result |= (c < 0 ? 0 : (c > 255 ? 255 : c)) << shift;
		}
		return result;
	}
}
